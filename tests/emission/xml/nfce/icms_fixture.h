/*
 * Wraps a tax element built by a test in the text of a whole NFC-e, so that a schema validator can
 * judge it in its real position. The node is printed to text and joined between fixed parts, and
 * the caller gets one string to validate. Nothing is kept between calls. The fixed elements follow
 * the sequence the schema demands, so a new one must go in at its proper place or every note built
 * here is refused.
 */
#pragma once
#include <sstream>
#include <string>

#include <pugixml.hpp>

namespace testicms {

// A complete minimal NFC-e (model 65, layout 4.00) with one item whose
// imposto is the given element, so a tax group can be checked against the
// national schema in its place. The signature is a well-formed placeholder:
// the schema checks its shape, not its value.
inline std::string NotaComImposto(pugi::xml_node imposto, const std::string& crt) {
    // The node is only a handle, so its document must outlive the call. An empty node prints
    // nothing and leaves the det without its imposto. crt is inserted as given, with no escaping.
    std::ostringstream grupo;
    // Raw format adds no indents or line breaks. Printed without a prefix or xmlns of its own, the
    // element takes the NF-e namespace from the enclosing NFe once the text is parsed.
    imposto.print(grupo, "", pugi::format_raw);
    // Used for both the Id and the signature's Reference. Its 44 digits repeat fields written
    // below (state 35, 2401, the CNPJ, model 65, series 001, number 000000330), so change them
    // together.
    const std::string chave = "35240112345678000195650010000003301000003300";
    std::ostringstream nota;
    // The amounts agree with each other: 2 units at 50.00 give vProd, vNF and vPag of 100.00. The
    // tax totals stay 0.00 whatever the given element holds, which the schema does not
    // cross-check.
    nota << R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe versao="4.00" Id="NFe)" << chave << R"(">)"
         << "<ide><cUF>35</cUF><cNF>00000330</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie>"
            "<nNF>330</nNF><dhEmi>2024-01-15T10:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest>"
            "<cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb>"
            "<finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi>"
            "<verProc>1.0</verProc></ide>"
            "<emit><CNPJ>12345678000195</CNPJ><xNome>LOJA TESTE</xNome><enderEmit><xLgr>RUA A</xLgr>"
            "<nro>1</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP>"
            "</enderEmit><IE>111111111111</IE><CRT>"
         << crt
         << "</CRT></emit>"
            R"(<det nItem="1"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>PRODUTO</xProd>)"
            "<NCM>22021000</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>50.0000</vUnCom>"
            "<vProd>100.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>2.0000</qTrib>"
            "<vUnTrib>50.0000</vUnTrib><indTot>1</indTot></prod>"
         << grupo.str()
         << "</det><total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson>"
            "<vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST>"
            "<vFCPSTRet>0.00</vFCPSTRet><vProd>100.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
            "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS>"
            "<vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>100.00</vNF></ICMSTot></total>"
            "<transp><modFrete>9</modFrete></transp>"
            "<pag><detPag><tPag>01</tPag><vPag>100.00</vPag></detPag></pag></infNFe>"
            R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo>)"
            R"(<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)"
            R"(<SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/>)"
            R"(<Reference URI="#NFe)"
         << chave
         << R"("><Transforms><Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>)"
            R"(<Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/></Transforms>)"
            R"(<DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/>)"
            "<DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</DigestValue></Reference></SignedInfo>"
            "<SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data><X509Certificate>AAAA</X509Certificate>"
            "</X509Data></KeyInfo></Signature></NFe>";
    return nota.str();
}

}  // namespace testicms
