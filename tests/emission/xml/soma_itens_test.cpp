// ctest-label: generation
// The items' shares of a total brought to add up to it, a cent at a time to
// the item it moves least; a total the items cannot explain leaves them as
// written.
#include "emission/xml/soma_itens.h"
#include "emission/xml/gerar_xml_nfe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Caso {
    const char* nome;
    std::vector<std::string> escritos;  // what each item wrote ("" : left out)
    std::vector<double> brutos;         // each item's value before rounding
    double total;                       // the sale's value
    double esperado;                    // the total written
    std::vector<std::string> depois;    // what the items write afterwards ("-" : removed or left out)
};

TEST(SomaItens, LastItemsTakeUpTheRoundingOnly) {
    const std::vector<Caso> casos = {
        {"three of 0.335 and a total of 1.01", {"0.34", "0.34", "0.34"}, {0.335, 0.335, 0.335}, 1.01, 1.01,
         {"0.34", "0.34", "0.33"}},
        {"thirds of 1.00", {"0.33", "0.33", "0.33"}, {0.3333, 0.3333, 0.3333}, 1.00, 1.00, {"0.33", "0.33", "0.34"}},
        {"a total a cent away from the items is the sale's error", {"3.35", "0.96", "7.18"}, {3.35, 0.96, 7.18},
         11.50, 11.50, {"3.35", "0.96", "7.18"}},
        {"a last item too small gives up what it has, the one before the rest",
         {"0.01", "0.01", "0.01", "0.01", "0.01", "0.01"}, {0.005, 0.005, 0.005, 0.005, 0.005, 0.0049}, 0.03, 0.03,
         {"0.01", "0.01", "0.01", "-", "-", "-"}},
        {"nothing written leaves the total as it is", {"", ""}, {0.004, 0.004}, 0.01, 0.01, {"-", "-"}},
        {"two cents to give back go to two items, a cent each", {"0.34", "0.34", "0.34"}, {0.335, 0.335, 0.335},
         1.00, 1.00, {"0.34", "0.33", "0.33"}},
        {"shares kept at 0.00 take the cent, the rest are removed", {"0.00", "0.00", "0.00"},
         {0.0033, 0.0033, 0.0033}, 0.01, 0.01, {"-", "-", "0.01"}},
        {"a total the items cannot explain still removes their zeros", {"0.00", "0.50"}, {0.001, 0.5}, 2.00, 2.00,
         {"-", "0.50"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pugi::xml_document documento;
        emission::SomaItens soma;
        std::vector<pugi::xml_node> prods;
        for (size_t i = 0; i < c.escritos.size(); ++i) {
            pugi::xml_node prod = documento.append_child("prod");
            prods.push_back(prod);
            pugi::xml_node no;
            if (!c.escritos[i].empty()) {
                no = prod.append_child("vDesc");
                no.text().set(c.escritos[i].c_str());
            }
            soma.Somar(no, c.brutos[i], true);
        }
        EXPECT_DOUBLE_EQ(soma.Fechar(c.total), c.esperado);
        for (size_t i = 0; i < prods.size(); ++i) {
            const pugi::xml_node no = prods[i].child("vDesc");
            EXPECT_EQ(no ? std::string(no.child_value()) : std::string("-"), c.depois[i]) << "item " << i + 1;
        }
    }
}

// A discount never takes a cent past its item's value: the cent goes to
// another item, and when none can take it the total is what the items carry.
TEST(SomaItens, NoCentTakesAnItemPastItsLimit) {
    struct CasoLimite {
        const char* nome;
        std::vector<double> brutos, limites;
        double total, esperado;
        std::vector<std::string> depois;
    };
    const std::vector<CasoLimite> casos = {
        {"three items of 0.0149 discounted whole", {0.0149, 0.0149, 0.0149}, {0.01, 0.01, 0.01}, 0.0447, 0.03,
         {"0.01", "0.01", "0.01"}},
        {"the cent to the item with room", {3.3349, 3.3349, 0.332}, {3.33, 3.33, 24.90}, 7.0018, 7.00,
         {"3.33", "3.33", "0.34"}},
    };
    for (const CasoLimite& c : casos) {
        SCOPED_TRACE(c.nome);
        pugi::xml_document documento;
        emission::SomaItens soma;
        for (size_t i = 0; i < c.brutos.size(); ++i) {
            pugi::xml_node no = documento.append_child("vDesc");
            no.text().set(emission::TClassGerarXmlNfe::FormatarDecimal(2, c.brutos[i]).c_str());
            soma.Somar(no, c.brutos[i], true, c.limites[i]);
        }
        EXPECT_DOUBLE_EQ(soma.Fechar(c.total), c.esperado);
        size_t i = 0;
        for (pugi::xml_node no : documento.children("vDesc")) EXPECT_EQ(std::string(no.child_value()), c.depois[i++]);
    }
}

TEST(SomaItens, ItemsOwnTotalIsTheirUnroundedSumRounded) {
    pugi::xml_document documento;
    emission::SomaItens soma;
    for (int i = 0; i < 3; ++i) {
        pugi::xml_node no = documento.append_child("vISSQN");
        no.text().set("2.52");
        soma.Somar(no, 2.5165);
    }
    EXPECT_DOUBLE_EQ(soma.Fechar(), 7.55);
    EXPECT_STREQ(documento.last_child().child_value(), "2.51");
}

}  // namespace
