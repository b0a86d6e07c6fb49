#pragma once
#include <optional>
#include <string>
#include <vector>

namespace emission {

// How the consumer paid one note: the entries of the pag group and the
// change. Plain values built for one note and dropped after the group is
// written; amounts are in the note's currency and formatted only then.
struct TCard {
    std::string tpIntegra;  // "1" integrated, "2" not integrated
    std::string CNPJ;       // of the card administrator
    std::string tBand;
    std::string cAut;
};

struct TdetPag {
    std::string indPag;
    std::string tPag;  // two digits
    std::string xPag;
    double vPag = 0;
    std::optional<TCard> Card;  // absent unless card data exists
};

using TColdetpag = std::vector<TdetPag>;

struct TPag {
    TColdetpag ColdetPag;
    double vTroco = 0;  // change given
};

// One row of a payment query: the columns every payment source returns.
struct LinhaPagamento {
    std::string INDPAG;
    std::string TPAG;
    double VPAG = 0;
    std::string TPINTEGRA;
    std::string CNPJ;
    std::string TBAND;
    std::string CAUT;
    double VTROCO = 0;
    std::string XPAG;
};

}  // namespace emission
