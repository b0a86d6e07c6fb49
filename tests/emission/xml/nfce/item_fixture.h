#pragma once
// A complete minimal NFC-e around the det groups a test writes: ide and
// emit before them, total, transp and pag after them, and a signature of
// the right shape, so that the groups are judged by nfe_v4.00.xsd inside
// a whole note.
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "support/xml_schema.h"

namespace testitens {

inline constexpr const char* kChave = "35240511222333000181650010000003201000003207";

// The document with NFe/infNFe, ide and emit; returns infNFe.
inline pugi::xml_node NovaNota(pugi::xml_document& doc) {
    doc.load_string(
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        "<infNFe Id=\"NFe35240511222333000181650010000003201000003207\" versao=\"4.00\">"
        "<ide><cUF>35</cUF><cNF>00000320</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie><nNF>320</nNF>"
        "<dhEmi>2024-05-10T10:15:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
        "<tpImp>4</tpImp><tpEmis>9</tpEmis><cDV>7</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
        "<indPres>1</indPres><procEmi>0</procEmi><verProc>1.0</verProc>"
        "<dhCont>2024-05-10T10:15:00-03:00</dhCont><xJust>SEM CONEXAO COM A INTERNET NO MOMENTO</xJust></ide>"
        "<emit><CNPJ>11222333000181</CNPJ><xNome>LOJA MODELO COMERCIO LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr>"
        "<nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
        "<CEP>01001000</CEP></enderEmit><IE>111222333444</IE><CRT>3</CRT></emit>"
        "</infNFe></NFe>");
    return doc.child("NFe").child("infNFe");
}

// A test of one group writes no ICMS group; a goods item then gets a plain
// ICMS 40 so that the rest of the item is still judged by the schema. Items
// that carry their ICMS (or ISSQN) are left as they are.
inline void CompletarICMSAusente(pugi::xml_node infNFe) {
    for (pugi::xml_node det : infNFe.children("det")) {
        pugi::xml_node imposto = det.child("imposto");
        if (!imposto || imposto.child("ICMS") || imposto.child("ISSQN")) continue;
        pugi::xml_node grupo = imposto.prepend_child("ICMS").append_child("ICMS40");
        grupo.append_child("orig").text().set("0");
        grupo.append_child("CST").text().set("40");
    }
}

// Appends total, transp and pag after the det groups.
inline void FecharNota(pugi::xml_node infNFe) {
    CompletarICMSAusente(infNFe);
    pugi::xml_document resto;
    resto.load_string(
        "<r><total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
        "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>0.00</vProd>"
        "<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
        "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>0.00</vNF>"
        "</ICMSTot></total><transp><modFrete>9</modFrete></transp>"
        "<pag><detPag><tPag>01</tPag><vPag>0.00</vPag></detPag></pag></r>");
    for (pugi::xml_node no : resto.child("r").children()) infNFe.append_copy(no);
}

// The note's text with a signature of the right shape, ready for the schema.
inline std::string TextoAssinado(const pugi::xml_document& doc) {
    pugi::xml_document copia;
    copia.reset(doc);
    pugi::xml_document assinatura;
    assinatura.load_string(
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#NFe35240511222333000181650010000003201000003207\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
        "<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference></SignedInfo>"
        "<SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate>"
        "</X509Data></KeyInfo></Signature>");
    copia.child("NFe").append_copy(assinatura.first_child());
    std::ostringstream texto;
    copia.save(texto, "", pugi::format_raw);
    return texto.str();
}

// Schema errors of the whole note ("" when valid).
inline std::string ValidarNota(const pugi::xml_document& doc) {
    return testsupport::ValidateAgainstSchema(TextoAssinado(doc), "nfe_v4.00.xsd");
}

}  // namespace testitens
