#pragma once
#include <limits>
#include <vector>

#include <pugixml.hpp>

namespace emission {

// One total of a note and the elements its items wrote for it. Each item
// writes its own value rounded to cents and the total is the sale's value,
// rounded once; the cents the items' rounding leaves go to the items that
// carry the total, wherever they stand in the note, so that what the items
// write adds up to the total to the cent (as SEFAZ checks it).
class SomaItens {
public:
    // The element an item wrote (null when its value was left out) and the
    // value before rounding. `omiteZero`: an element the layout does not
    // allow at "0.00", removed should the rounding bring it there.
    // `limite`: the most the item may carry (a discount, the item's value).
    void Somar(pugi::xml_node elemento, double bruto, bool omiteZero = false,
               double limite = std::numeric_limits<double>::infinity());

    bool Vazia() const { return elementos_.empty(); }
    double Bruto() const { return bruto_; }

    // The total of the note. `total`, the sale's value rounded to cents,
    // when the items' unrounded sum explains it (within a cent, or within
    // `folga` more): the items are then brought to add up to it, each cent
    // to the item it moves least from its own value and never past the
    // item's limits; a cent no item can take leaves the total at what the
    // items carry. A total the items' values do not explain is returned as
    // it is and the items keep theirs (the totals check refuses such a
    // note). Either way an element left at 0.00 whose layout has no zero is
    // removed.
    double Fechar(double total, double folga = 0);
    // The items' own total: their unrounded sum rounded to cents.
    double Fechar();

private:
    // The items' written values brought as near `total` as their limits
    // allow; the cents they add up to.
    long long Distribuir(long long total);

    struct Elemento {
        pugi::xml_node no;
        bool omiteZero;
        double bruto;        // the item's own value, before rounding
        long long limite;    // in cents
    };
    std::vector<Elemento> elementos_;
    double bruto_ = 0;
};

// The totals of a note whose items write their own share.
struct SomasItens {
    SomaItens desconto, acrescimo, frete, seguro;                        // prod
    SomaItens baseICMS, icms, desonerado, fcp, baseST, icmsST, fcpST;    // ICMS groups
    SomaItens baseISS, iss, issRetido;                                   // ISSQN groups
};

}  // namespace emission
