// ctest-label: bindings
// The class tables of both note readers against themselves and against the
// official schemas the program ships: every class is declared once, every
// class a property names exists and is reached from the root, and every
// element or attribute name is one the schemas declare, but for the few
// the readers add on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bindings/core/layout_xml.h"
#include "bindings/nfce310/layout_nfe310.h"
#include "bindings/nfce400/layout_nfe400.h"

using namespace bindings;

namespace {

// Every element and attribute name the schema files declare.
std::set<std::string> NomesDosEsquemas(const std::vector<std::string>& arquivos) {
    std::set<std::string> nomes;
    for (const std::string& arquivo : arquivos) {
        pugi::xml_document esquema;
        const auto caminho = std::filesystem::path(NFCE_XSD_DIR) / arquivo;
        EXPECT_TRUE(esquema.load_file(caminho.c_str())) << caminho;
        for (const pugi::xpath_node& no :
             esquema.select_nodes("//*[local-name()='element' or local-name()='attribute'][@name]"))
            nomes.insert(no.node().attribute("name").value());
    }
    return nomes;
}

struct Layout {
    const LayoutXML* layout;
    std::vector<std::string> esquemas;
    std::set<std::string> acrescentados;  // names the reader has that no schema declares
};

const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        // The 4.00 reader keeps the date-only exit date of the earlier layouts.
        {&nfce400::LayoutNFe400(),
         {"leiauteNFe_v4.00.xsd", "leiauteNFe_v3.10.xsd", "xmldsig-core-schema_v1.01.xsd"},
         {"dSaiEnt"}},
        // The 3.10 reader reads the namespace declaration as an attribute.
        {&nfce310::LayoutNFe310(), {"leiauteNFe_v3.10.xsd", "xmldsig-core-schema_v1.01.xsd"}, {"xmlns"}},
    };
    return layouts;
}

TEST(TabelasClasses, EveryNameIsOneTheSchemasDeclare) {
    for (const Layout& l : Layouts()) {
        SCOPED_TRACE(l.layout->nome());
        const std::set<std::string> nomes = NomesDosEsquemas(l.esquemas);
        ASSERT_GT(nomes.size(), 300u);
        std::set<std::string> usados;
        for (const ClasseXML* classe : l.layout->classes()) {
            for (const Propriedade& p : classe->propriedades) {
                const std::string nome(p.nome);
                usados.insert(nome);
                if (l.acrescentados.count(nome)) continue;
                EXPECT_TRUE(nomes.count(nome)) << classe->nome << "." << nome;
            }
        }
        for (const std::string& acrescentado : l.acrescentados) {
            EXPECT_TRUE(usados.count(acrescentado)) << acrescentado;
            EXPECT_FALSE(nomes.count(acrescentado)) << acrescentado << " is in the schemas after all";
        }
    }
}

// Building a layout already refuses a class declared twice and a property
// naming an undeclared class; here every declared class is also reached
// from the root, so none is a left-over of a misspelt name.
TEST(TabelasClasses, EveryClassIsDeclaredOnceAndReachedFromTheRoot) {
    for (const Layout& l : Layouts()) {
        SCOPED_TRACE(l.layout->nome());
        std::set<std::string_view> declaradas;
        for (const ClasseXML* classe : l.layout->classes()) {
            EXPECT_TRUE(declaradas.insert(classe->nome).second) << classe->nome;
            EXPECT_EQ(l.layout->Classe(classe->nome), classe);
            EXPECT_EQ(classe->nome.substr(0, 4), "TXML") << classe->nome;
        }
        std::set<std::string_view> alcancadas{l.layout->raiz().nome};
        std::vector<const ClasseXML*> pendentes{&l.layout->raiz()};
        while (!pendentes.empty()) {
            const ClasseXML* classe = pendentes.back();
            pendentes.pop_back();
            for (const Propriedade& p : classe->propriedades) {
                if (p.tipo != TipoPropriedade::Filho && p.tipo != TipoPropriedade::Lista) continue;
                const ClasseXML* filho = l.layout->Classe(p.classe);
                ASSERT_NE(filho, nullptr) << classe->nome << "." << p.nome;
                if (alcancadas.insert(filho->nome).second) pendentes.push_back(filho);
            }
        }
        EXPECT_EQ(alcancadas, declaradas);
    }
}

// Counts and kinds that a slip in transcribing the tables would change.
TEST(TabelasClasses, TheTablesHoldTheirFieldsInDocumentOrder) {
    struct Caso {
        const LayoutXML* layout;
        std::string classe;
        std::string propriedades;  // in order, kinds marked: @attribute #integer $through-the-value
                                   // >child *list ~text-list
    };
    const LayoutXML* l400 = &nfce400::LayoutNFe400();
    const LayoutXML* l310 = &nfce310::LayoutNFe310();
    const std::vector<Caso> casos = {
        {l400, "TXMLTNFe", ">infNFe >Signature"},
        {l400, "TXMLInfNFe",
         "@versao @Id >ide >emit >avulsa >dest >retirada >entrega >autXML *det >total >transp >cobr >pag >infAdic "
         ">exporta >compra >cana"},
        {l400, "TXMLIde",
         "cUF cNF natOp indPag mod serie nNF dEmi dSaiEnt dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis cDV tpAmb "
         "finNFe indFinal indPres procEmi verProc dhCont xJust *NFref"},
        {l400, "TXMLDet", "@nItem >prod >imposto >impostoDevol infAdProd"},
        {l400, "TXMLICMS",
         ">ICMS00 >ICMS10 >ICMS20 >ICMS30 >ICMS40 >ICMS51 >ICMS60 >ICMS70 >ICMS90 >ICMSPart >ICMSST >ICMSSN101 "
         ">ICMSSN102 >ICMSSN201 >ICMSSN202 >ICMSSN500 >ICMSSN900"},
        {l400, "TXMLICMS90",
         "orig CST modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vICMSDeson motDesICMS"},
        {l400, "TXMLICMSTot",
         "vBC vICMS vICMSDeson vFCPUFDest vICMSUFDest vICMSUFRemet vBCST vST vProd vFrete vSeg vDesc vII vIPI vPIS "
         "vCOFINS vOutro vNF vTotTrib"},
        {l400, "TXMLPag", "*detPag vTroco"},
        {l400, "TXMLTransformType", "@Algorithm ~XPath"},
        {l400, "TXMLCana", "safra ref *forDia qTotMes qTotAnt qTotGer >deduc vFor vTotDed vLiqFor"},
        {l310, "TXMLNFeType", "@xmlns >infNFe >Signature"},
        {l310, "TXMLInfNFeType", "@Id @versao >ide >emit >dest *det >total >transp *pag >infAdic"},
        {l310, "TXMLIdeType",
         "#cUF #cNF natOp #indPag #mod #serie #nNF dhEmi #tpNF #idDest #cMunFG #tpImp #tpEmis #cDV #tpAmb #finNFe "
         "#indFinal #indPres #procEmi verProc"},
        {l310, "TXMLDetType", "@#nItem >prod >imposto"},
        {l310, "TXMLProdType",
         "$cProd cEAN xProd #NCM #CFOP uCom qCom vUnCom vProd cEANTrib uTrib qTrib vUnTrib vDesc #indTot #nItemPed"},
        {l310, "TXMLSignatureType", "@xmlns >SignedInfo SignatureValue >KeyInfo"},
    };
    for (const Caso& caso : casos) {
        const ClasseXML* classe = caso.layout->Classe(caso.classe);
        ASSERT_NE(classe, nullptr) << caso.classe;
        std::string obtido;
        for (const Propriedade& p : classe->propriedades) {
            if (!obtido.empty()) obtido += ' ';
            switch (p.tipo) {
                case TipoPropriedade::Atributo: obtido += '@'; break;
                case TipoPropriedade::AtributoInteiro: obtido += "@#"; break;
                case TipoPropriedade::Inteiro: obtido += '#'; break;
                case TipoPropriedade::TextoPeloValor: obtido += '$'; break;
                case TipoPropriedade::Filho: obtido += '>'; break;
                case TipoPropriedade::Lista: obtido += '*'; break;
                case TipoPropriedade::ListaTexto:
                case TipoPropriedade::ListaTextoPeloValor: obtido += '~'; break;
                case TipoPropriedade::Texto: break;
            }
            obtido += p.nome;
        }
        EXPECT_EQ(obtido, caso.propriedades) << caso.classe;
    }
}

}  // namespace
