// ctest-label: generation
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emission/xml/nfce/item_fixture.h"
#include "emission/xml/nfce/pis_cofins_issqn_nfce.h"

using emission::GrupoPisCofinsIssqn;

namespace {

// A det with a fixed prod and an empty imposto; returns imposto.
pugi::xml_node NovoItem(pugi::xml_node infNFe) {
    // The template lives only inside this function. append_copy makes a deep copy in the note's
    // own document, so the imposto returned stays valid after modelo is gone.
    pugi::xml_document modelo;
    modelo.load_string(
        "<det nItem=\"1\"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>ARROZ</xProd><NCM>10063021</NCM>"
        "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.0000</vUnCom><vProd>10.00</vProd>"
        "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>10.0000</vUnTrib>"
        "<indTot>1</indTot></prod><imposto/></det>");
    return infNFe.append_copy(modelo.first_child()).child("imposto");
}

TEST(PisCofins, GroupByCstAndValueReturned) {
    struct Caso {
        std::string cst;
        double base, aliquota, valor;
        std::string grupo;   // "" : nothing written
        double devolvido;
        std::vector<std::pair<std::string, std::string>> elementos;
    };
    // Amounts are cut to two places, not rounded: 1.239 must come back as 1.23, both as the
    // returned value and in vPIS. CST 06 returns 0 although 1.65 is passed in, since PISNT carries
    // no amount. CST 10 and an empty CST write no group and return 0.
    const std::vector<Caso> casos = {
        {"01", 100, 1.65, 1.65, "PISAliq", 1.65, {{"CST", "01"}, {"vBC", "100.00"}, {"pPIS", "1.65"}, {"vPIS", "1.65"}}},
        {"01", 100, 1.65, 1.239, "PISAliq", 1.23, {{"vPIS", "1.23"}}},
        {"03", 0, 0, 0, "PISQtde", 0, {{"qBCProd", "0.0000"}, {"vAliqProd", "0.0000"}, {"vPIS", "0.00"}}},
        {"03", 10, 0.5, 5, "PISQtde", 5, {{"qBCProd", "10.0000"}, {"vAliqProd", "0.5000"}, {"vPIS", "5.00"}}},
        // A rate per unit keeps its four places: 2 x 0.0864 is 0.17, 2 x 0.09 would be 0.18.
        {"03", 2, 0.0864, 0.1728, "PISQtde", 0.17, {{"qBCProd", "2.0000"}, {"vAliqProd", "0.0864"}, {"vPIS", "0.17"}}},
        {"06", 100, 1.65, 1.65, "PISNT", 0, {{"CST", "06"}}},
        {"50", 100, 1.65, 1.65, "PISOutr", 1.65, {{"vBC", "100.00"}}},
        {"99", 0, 0, 0, "PISOutr", 0, {{"vPIS", "0.00"}}},
        {"10", 100, 1.65, 1.65, "", 0, {}},
        {"", 100, 1.65, 1.65, "", 0, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE("CST '" + c.cst + "' valor " + std::to_string(c.valor));
        pugi::xml_document doc;
        pugi::xml_node infNFe = testitens::NovaNota(doc);
        pugi::xml_node imposto = NovoItem(infNFe);
        // PIS is written before COFINS, the order the schema asks for inside imposto. Both get the
        // same arguments, so one row of the table serves for the two taxes.
        const double pis = GrupoPisCofinsIssqn::GerarGrupoPIS(doc, imposto, c.cst, c.base, c.aliquota, c.valor);
        const double cofins = GrupoPisCofinsIssqn::GerarGrupoCOFINS(doc, imposto, c.cst, c.base, c.aliquota, c.valor);
        EXPECT_DOUBLE_EQ(pis, c.devolvido);
        EXPECT_DOUBLE_EQ(cofins, c.devolvido);
        if (c.grupo.empty()) {
            EXPECT_FALSE(imposto.child("PIS"));
            EXPECT_FALSE(imposto.child("COFINS"));
        } else {
            const pugi::xml_node grupo = imposto.child("PIS").child(c.grupo.c_str());
            ASSERT_TRUE(grupo);
            // The table names only the PIS group; swapping its first three letters turns PISAliq
            // into COFINSAliq. For COFINS the group's presence and the returned value are
            // compared, while the elements are compared under PIS alone.
            std::string cofinsGrupo = c.grupo;
            cofinsGrupo.replace(0, 3, "COFINS");
            ASSERT_TRUE(imposto.child("COFINS").child(cofinsGrupo.c_str()));
            for (const auto& [nome, valor] : c.elementos) EXPECT_EQ(grupo.child(nome.c_str()).text().as_string(), valor) << nome;
        }
        // The cases without a group go through validation too: an imposto with neither PIS nor
        // COFINS must still be accepted.
        testitens::FecharNota(infNFe);
        EXPECT_EQ(testitens::ValidarNota(doc), "");
    }
}

}  // namespace
