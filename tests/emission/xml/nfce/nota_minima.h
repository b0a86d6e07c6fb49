#pragma once
// A complete NFC-e around the groups a test wrote, for checking those groups
// against the national schema (nfe_v4.00.xsd). The test builds a document
// whose root NFe holds an infNFe with only the groups it is about (in any
// order, any subset); NotaCompleta copies them, in the schema's order, into a
// note whose other required groups are small fixed valid ones, and closes it
// with a fixed signature of the right shape (the schema requires one; its
// values are not a real signature).
//
//   pugi::xml_document doc;  // NFe/infNFe/dest written by the builder
//   EXPECT_EQ(testgeracao::ValidarNota(doc), "");
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "support/xml_schema.h"

namespace testgeracao {

inline const char* NamespaceNFe() { return "http://www.portalfiscal.inf.br/nfe"; }

// A new document with the root NFe (namespace set) and an empty infNFe;
// returns infNFe.
inline pugi::xml_node NovaNota(pugi::xml_document& doc) {
    doc.reset();
    pugi::xml_node nfe = doc.append_child("NFe");
    nfe.append_attribute("xmlns").set_value(NamespaceNFe());
    return nfe.append_child("infNFe");
}

namespace detail {

inline void AnexarXml(pugi::xml_node pai, const char* xml) {
    pugi::xml_document fragmento;
    fragmento.load_string(xml);
    for (pugi::xml_node n : fragmento.children()) pai.append_copy(n);
}

inline const char* GrupoFixo(const std::string& nome) {
    if (nome == "ide")
        return "<ide><cUF>35</cUF><cNF>12345670</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie>"
               "<nNF>1</nNF><dhEmi>2024-05-10T10:15:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
               "<cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>9</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb>"
               "<finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
               "<verProc>1.0</verProc><dhCont>2024-05-10T10:15:00-03:00</dhCont>"
               "<xJust>Sem comunicacao com a Sefaz</xJust></ide>";
    if (nome == "emit")
        return "<emit><CNPJ>11222333000181</CNPJ><xNome>LOJA MODELO COMERCIO LTDA</xNome><enderEmit>"
               "<xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
               "<xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>"
               "</enderEmit><IE>111222333444</IE><CRT>1</CRT></emit>";
    if (nome == "det")
        return "<det nItem=\"1\"><prod><cProd>000001</cProd><cEAN>SEM GTIN</cEAN><xProd>ARROZ TIPO 1 5KG</xProd>"
               "<NCM>10063021</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom>"
               "<vUnCom>10.00</vUnCom><vProd>10.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib>"
               "<qTrib>1.0000</qTrib><vUnTrib>10.00</vUnTrib><indTot>1</indTot></prod><imposto><ICMS>"
               "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISNT><CST>07</CST>"
               "</PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto></det>";
    if (nome == "total")
        return "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson>"
               "<vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST>"
               "<vFCPSTRet>0.00</vFCPSTRet><vProd>10.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
               "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol>"
               "<vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>10.00</vNF></ICMSTot>"
               "</total>";
    if (nome == "transp") return "<transp><modFrete>9</modFrete></transp>";
    if (nome == "pag") return "<pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag></pag>";
    return "";
}

inline const char* AssinaturaFixa() {
    return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
           "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
           "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
           "<Reference URI=\"#NFe35240511222333000181650010000001239123456700\"><Transforms>"
           "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
           "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
           "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
           "<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference></SignedInfo>"
           "<SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate>"
           "</X509Data></KeyInfo></Signature>";
}

}  // namespace detail

// The note as text: the test's groups of NFe/infNFe (and NFe/infNFeSupl)
// in the schema's order, the fixed ones for each required group the test
// left out, then the fixed signature. infNFe keeps its Id and versao, or
// gets fixed ones.
inline std::string NotaCompleta(const pugi::xml_document& doc) {
    const pugi::xml_node origem = doc.child("NFe").child("infNFe");
    pugi::xml_document saida;
    pugi::xml_node nfe = saida.append_child("NFe");
    nfe.append_attribute("xmlns").set_value(NamespaceNFe());
    pugi::xml_node inf = nfe.append_child("infNFe");
    const pugi::xml_attribute id = origem.attribute("Id");
    inf.append_attribute("Id").set_value(id ? id.value() : "NFe35240511222333000181650010000001239123456700");
    const pugi::xml_attribute versao = origem.attribute("versao");
    inf.append_attribute("versao").set_value(versao ? versao.value() : "4.00");

    static const std::vector<std::pair<std::string, bool>> ordem = {
        {"ide", true},      {"emit", true},    {"avulsa", false},      {"dest", false},
        {"retirada", false}, {"entrega", false}, {"autXML", false},     {"det", true},
        {"total", true},    {"transp", true},  {"cobr", false},        {"pag", true},
        {"infIntermed", false}, {"infAdic", false}, {"exporta", false}, {"compra", false},
        {"cana", false},    {"infRespTec", false}, {"infSolicNFF", false}};
    for (const auto& [nome, obrigatorio] : ordem) {
        bool achou = false;
        for (pugi::xml_node g = origem.child(nome.c_str()); g; g = g.next_sibling(nome.c_str())) {
            inf.append_copy(g);
            achou = true;
        }
        if (!achou && obrigatorio) detail::AnexarXml(inf, detail::GrupoFixo(nome));
    }
    if (pugi::xml_node supl = doc.child("NFe").child("infNFeSupl")) nfe.append_copy(supl);
    detail::AnexarXml(nfe, detail::AssinaturaFixa());

    struct Escritor : pugi::xml_writer {
        std::string texto;
        void write(const void* dados, size_t n) override { texto.append(static_cast<const char*>(dados), n); }
    } escritor;
    saida.save(escritor, "", pugi::format_raw);
    return escritor.texto;
}

// The schema's complaints about the completed note; empty when it is valid.
inline std::string ValidarNota(const pugi::xml_document& doc) {
    return testsupport::ValidateAgainstSchema(NotaCompleta(doc), "nfe_v4.00.xsd");
}

}  // namespace testgeracao
