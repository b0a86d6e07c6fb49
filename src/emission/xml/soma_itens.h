#pragma once
#include <vector>

#include <pugixml.hpp>

namespace emission {

// One total of a note and the elements its items wrote for it. Each item
// writes its own value rounded to cents; the total is the sale's value, and
// the last items that wrote one take up the rounding left by the others,
// so that what the items write adds up to the total to the cent (as SEFAZ
// checks it).
class SomaItens {
public:
    // The element an item wrote (null when its value was left out) and the
    // value before rounding. `omiteZero`: an element the layout does not
    // allow at "0.00", removed should the rounding bring it there.
    void Somar(pugi::xml_node elemento, double bruto, bool omiteZero = false);

    bool Vazia() const { return elementos_.empty(); }
    double Bruto() const { return bruto_; }

    // The total of the note. `total`, the sale's value, when it is the
    // items' unrounded sum within a cent: the items are then brought to add
    // up to it, each cent to the item it moves least from its own value. A total the items' values
    // do not explain is returned as it is and the items keep theirs (the
    // totals check refuses such a note). Either way an element left at 0.00
    // whose layout has no zero is removed.
    double Fechar(double total);
    // The items' own total: their unrounded sum rounded to cents.
    double Fechar();

    // `item`, the last value of a list whose written sum is `soma`,
    // corrected so that the sum becomes `total`; never below zero, the sum
    // then keeping what the items carry. Rounded to cents; `soma` updated.
    static double Absorver(double item, double& soma, double total);

private:
    // The items' written values brought to add up to `total`.
    void Distribuir(double total);

    struct Elemento {
        pugi::xml_node no;
        bool omiteZero;
        double bruto;  // the item's own value, before rounding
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
