/*
 * Builds a small NFC-e in memory, lets a test add the group it wants to examine, and checks the
 * closed text against the schema of the chosen layout. The constructor writes the opening groups,
 * the item method appends products and feeds the running totals, and validation first fills the
 * gaps and then serializes. Nodes are mostly appended, so the order of calls becomes the order of
 * elements, which the schema enforces. The functions after the class supply the other half of a
 * test: a sample database and open queries on the sale and the branch. Those rows are read on
 * opening, so a test changes its data before that.
 */
#pragma once
// A complete minimal NFC-e around the groups that follow the items, so each
// produced group can be checked against the national schema: ide, emit and
// one det per item value come from here, the groups under test are
// appended by the test in layout order, and Texto() closes the note with
// a default transport and payment where the test wrote none, and a
// signature of the right shape.
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "emission/xml/contexto_geracao.h"
#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/decimal_format.h"
#include "support/test_database.h"
#include "support/xml_schema.h"

namespace testtotais {

using G = emission::TClassGerarXmlNfe;

// documento owns the whole tree and infNFe is only a handle into it, public so that tests can
// append to it. The handle is good for as long as the object lives.
class NotaMinima {
public:
    // The layout version decides which tags Ide(), Itens() and Texto() write, so it is stored
    // before the body runs. Ide() comes before Emit() because both append and the layout wants ide
    // first.
    explicit NotaMinima(std::string versao = "4.00") : versao_(std::move(versao)) {
        pugi::xml_node nfe = documento.append_child("NFe");
        nfe.append_attribute("xmlns") = "http://www.portalfiscal.inf.br/nfe";
        infNFe = nfe.append_child("infNFe");
        infNFe.append_attribute("versao") = versao_.c_str();
        // The signature constant refers to this same Id in its Reference URI, so a change of
        // kChave has to be made there as well.
        infNFe.append_attribute("Id") = ("NFe" + std::string(kChave)).c_str();
        Ide();
        Emit();
    }

    // One det per value (vProd of the item, 2 decimals), added to the
    // context's running totals the way the item group keeps them.
    void Itens(const std::vector<double>& valores, emission::ContextoGeracao& contexto) {
        // The counter is a member, so numbering goes on across calls: two values and then one more
        // give nItem 1, 2 and 3.
        for (double valor : valores) {
            pugi::xml_node det = infNFe.append_child("det");
            det.append_attribute("nItem") = std::to_string(++itens_).c_str();
            pugi::xml_node prod = det.append_child("prod");
            // With a quantity of 1.0000 the same text serves as unit price and as product value,
            // so the item is consistent in itself.
            const std::string v = G::FormatarDecimal(2, valor);
            G::AdicionarTag(prod, "cProd", std::to_string(itens_));
            // Layout 4.00 wants the words SEM GTIN for a product without a bar code, while 3.10
            // takes an empty element.
            G::AdicionarTag(prod, "cEAN", versao_ == "4.00" ? "SEM GTIN" : "");
            G::AdicionarTag(prod, "xProd", "ITEM " + std::to_string(itens_));
            G::AdicionarTag(prod, "NCM", "09012100");
            G::AdicionarTag(prod, "CFOP", "5102");
            G::AdicionarTag(prod, "uCom", "UN");
            G::AdicionarTag(prod, "qCom", "1.0000");
            G::AdicionarTag(prod, "vUnCom", v);
            G::AdicionarTag(prod, "vProd", v);
            G::AdicionarTag(prod, "cEANTrib", versao_ == "4.00" ? "SEM GTIN" : "");
            G::AdicionarTag(prod, "uTrib", "UN");
            G::AdicionarTag(prod, "qTrib", "1.0000");
            G::AdicionarTag(prod, "vUnTrib", v);
            G::AdicionarTag(prod, "indTot", "1");
            pugi::xml_node imposto = det.append_child("imposto");
            // CSOSN 102 belongs to the simple national regime, in line with the CRT of 1 that
            // Emit() writes.
            pugi::xml_node sn = imposto.append_child("ICMS").append_child("ICMSSN102");
            G::AdicionarTag(sn, "orig", "0");
            G::AdicionarTag(sn, "CSOSN", "102");
            G::AdicionarTag(imposto.append_child("PIS").append_child("PISNT"), "CST", "07");
            G::AdicionarTag(imposto.append_child("COFINS").append_child("COFINSNT"), "CST", "07");
            // Each value is rounded before it is added, so the running total sums what the vProd
            // tags show. For 2.675 and 1.005 the tags read 2.68 and 1.01, which make 3.69; adding
            // the raw values would give 3.68.
            contexto.totais.valorProdutos += foundation::ArredondarDecimais(2, valor);
        }
    }

    // The note's text, closed: a zero total, transp and (layout 4.00) pag when missing,
    // then the signature.
    std::string Texto() {
        // Defaults are added only where the test left a gap, and they stay in the document
        // afterwards, so a second call finds them and adds nothing. The item values play no part
        // in this total: every amount is 0.00.
        if (!infNFe.child("total")) TotalPadrao();
        // A modFrete of 9 means no transport. The group has to stand before pag and infAdic,
        // whichever of them the test has already written.
        if (!infNFe.child("transp")) Inserir("transp", {"pag", "infAdic"}).append_child("modFrete").text() = "9";
        // The 1.00 paid is independent of the note's total, since the schema checks the form of
        // each amount and does not compare amounts with one another.
        if (versao_ == "4.00" && !infNFe.child("pag")) {
            pugi::xml_node detPag = Inserir("pag", {"infAdic"}).append_child("detPag");
            detPag.append_child("tPag").text() = "01";
            detPag.append_child("vPag").text() = "1.00";
        }
        pugi::xml_document assinatura;
        assinatura.load_string(kAssinatura);
        // Signature is a sibling of infNFe under NFe, hence the parent. It is copied because it
        // was parsed in another document.
        infNFe.parent().append_copy(assinatura.first_child());
        std::ostringstream saida;
        documento.save(saida, "", pugi::format_raw);
        // Taken out again once the text is saved, so that calling Texto() twice does not leave two
        // signatures in the note.
        infNFe.parent().remove_child("Signature");
        return saida.str();
    }

    // The schema errors of the closed note ("" when valid).
    std::string Validar() {
        // Any version other than 4.00 is checked against the 3.10 schema. Validation goes through
        // Texto(), so the default groups remain in the document after it.
        return testsupport::ValidateAgainstSchema(Texto(), versao_ == "4.00" ? "nfe_v4.00.xsd" : "nfe_v3.10.xsd");
    }

    pugi::xml_document documento;
    pugi::xml_node infNFe;

private:
    // The 44 digits repeat what Ide() and Emit() write: state 35, year and month 2405, the CNPJ,
    // model 65, series 001, number 000000350, emission type 9, code 00000350 and check digit 0.
    // Changing one side means changing the other.
    static constexpr const char* kChave = "35240511222333000181650010000003509000003500";
    // Only the shape matters to the schema: digest, signature and certificate are constants and
    // are not computed from the note.
    static constexpr const char* kAssinatura =
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#NFe35240511222333000181650010000003509000003500\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
        "<DigestValue>q5VZbQ3mC8x3bW0nq7n2Zr0ZJ9s=</DigestValue></Reference></SignedInfo>"
        "<SignatureValue>ZmFrZQ==</SignatureValue><KeyInfo><X509Data><X509Certificate>ZmFrZQ==</X509Certificate>"
        "</X509Data></KeyInfo></Signature>";

    // A new child of infNFe placed before the first of `antesDe` present.
    pugi::xml_node Inserir(const char* nome, std::initializer_list<const char*> antesDe) {
        // The order of the list decides, not the order in the document, so names must be given in
        // layout order. For {"pag", "infAdic"} with only infAdic present, the new node goes before
        // infAdic; with neither present it goes last.
        for (const char* seguinte : antesDe) {
            if (pugi::xml_node n = infNFe.child(seguinte)) return infNFe.insert_child_before(nome, n);
        }
        return infNFe.append_child(nome);
    }

    void TotalPadrao() {
        pugi::xml_node icmsTot = Inserir("total", {"transp", "pag", "infAdic"}).append_child("ICMSTot");
        const bool v4 = versao_ == "4.00";
        for (const char* nome : {"vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet", "vProd",
                                 "vFrete", "vSeg", "vDesc", "vII", "vIPI", "vIPIDevol", "vPIS", "vCOFINS", "vOutro",
                                 "vNF"}) {
            // Held as a std::string because comparing two const char* with == would compare
            // addresses and not text.
            const std::string n = nome;
            // These four tags do not exist in layout 3.10, so it gets 15 of the 19 elements;
            // leaving them in would make the schema refuse the note.
            if (!v4 && (n == "vFCP" || n == "vFCPST" || n == "vFCPSTRet" || n == "vIPIDevol")) continue;
            G::AdicionarTag(icmsTot, nome, "0.00");
        }
    }

    // The tags are written in the sequence the schema fixes, so a new one must go in its layout
    // position and not simply at the end.
    void Ide() {
        pugi::xml_node ide = infNFe.append_child("ide");
        const bool v4 = versao_ == "4.00";
        G::AdicionarTag(ide, "cUF", "35");
        G::AdicionarTag(ide, "cNF", "00000350");
        G::AdicionarTag(ide, "natOp", "VENDA");
        // Layout 4.00 no longer has indPag in ide, so it is written for the older layout only.
        if (!v4) G::AdicionarTag(ide, "indPag", "0");
        G::AdicionarTag(ide, "mod", "65");
        G::AdicionarTag(ide, "serie", "1");
        G::AdicionarTag(ide, "nNF", "350");
        G::AdicionarTag(ide, "dhEmi", "2024-05-11T18:30:00-03:00");
        G::AdicionarTag(ide, "tpNF", "1");
        G::AdicionarTag(ide, "idDest", "1");
        G::AdicionarTag(ide, "cMunFG", "3550308");
        G::AdicionarTag(ide, "tpImp", "4");
        // Type 9 is offline contingency, which is why the group ends with dhCont and xJust; the
        // contingency starts one minute before the emission time.
        G::AdicionarTag(ide, "tpEmis", "9");
        G::AdicionarTag(ide, "cDV", "0");
        G::AdicionarTag(ide, "tpAmb", "2");
        G::AdicionarTag(ide, "finNFe", "1");
        G::AdicionarTag(ide, "indFinal", "1");
        G::AdicionarTag(ide, "indPres", v4 ? "4" : "1");
        G::AdicionarTag(ide, "procEmi", "0");
        G::AdicionarTag(ide, "verProc", "1.0");
        G::AdicionarTag(ide, "dhCont", "2024-05-11T18:29:00-03:00");
        G::AdicionarTag(ide, "xJust", "SEM COMUNICACAO COM A SEFAZ");
    }

    void Emit() {
        pugi::xml_node emit = infNFe.append_child("emit");
        G::AdicionarTag(emit, "CNPJ", "11222333000181");
        G::AdicionarTag(emit, "xNome", "LOJA MODELO COMERCIO LTDA");
        pugi::xml_node ender = emit.append_child("enderEmit");
        G::AdicionarTag(ender, "xLgr", "RUA DAS FLORES");
        G::AdicionarTag(ender, "nro", "100");
        G::AdicionarTag(ender, "xBairro", "CENTRO");
        G::AdicionarTag(ender, "cMun", "3550308");
        G::AdicionarTag(ender, "xMun", "SAO PAULO");
        G::AdicionarTag(ender, "UF", "SP");
        G::AdicionarTag(ender, "CEP", "01001000");
        // IE and CRT are children of emit and follow the closed address group, so they are
        // appended to emit and not to ender.
        G::AdicionarTag(emit, "IE", "111222333444");
        G::AdicionarTag(emit, "CRT", "1");
    }

    std::string versao_;
    // Number of the last item written; it is incremented before use, so the first nItem is 1.
    int itens_ = 0;
};

// A database with the branch, customers, sales, carriers and service
// orders of db/, with the operation, order, billing and card tables.
inline testsupport::TestDatabase BancoTotais() {
    // Every call constructs a new database, so a test may change rows freely. The schema scripts
    // are listed ahead of the sample scripts, whose rows need the tables.
    return testsupport::TestDatabase(
        "totais_nfce",
        {"schema/100_filiais.sql", "schema/110_paranfce.sql", "schema/130_parafat.sql", "schema/302_cliente.sql",
         "schema/303_nfsaid.sql", "schema/310_operacoes_transporte.sql", "schema/350_ordens_servico.sql",
         "schema/305_cdoperc.sql", "schema/340_pagamento.sql", "sample/100_filiais.sql", "sample/301_clientes.sql",
         "sample/350_entrega_domicilio.sql"});
}

// The sales header row as the generation reads it.
inline void AbrirCabecalho(foundation::SqlQuery& query, const std::string& numero, const std::string& serie = "01") {
    // The operation is joined with LEFT JOIN, so a sale whose CODOPER has no row in CDOPERC still
    // comes back, with the operation columns null. The alias TOTALICMSST is part of what the
    // generation reads and must be kept.
    query.SetSQL(
        "SELECT NFSAIDC.CODEMPRESA, NFSAIDC.NUMNF, NFSAIDC.SERIE, NFSAIDC.DT_EMISSAO, NFSAIDC.CODTRANSPT, "
        "NFSAIDC.BASEICM, NFSAIDC.TOTALICM, NFSAIDC.BASESUBSTRIB, NFSAIDC.TOTALICMSSUBSTRIB AS TOTALICMSST, "
        "NFSAIDC.FRETE, NFSAIDC.SEGURO, NFSAIDC.TOTALIPI, NFSAIDC.TOTALNF, NFSAIDC.TOTALISS, NFSAIDC.BASEISS, "
        "NFSAIDC.DADOSADIC, NFSAIDC.VALORISSRETIDO, NFSAIDC.TOTALFCP, NFSAIDC.TOTALFCPST, NFSAIDC.TOTALBCMONORET, "
        "NFSAIDC.TOTALICMSMONORET, NFSAIDC.ENTREGADOMICILIO, CDOPERC.TPOPERACAO, "
        "CDOPERC.NOTACOMPLEMENTOIMPORTACAO FROM NFSAIDC LEFT JOIN CDOPERC ON CDOPERC.CODOPER = NFSAIDC.CODOPER "
        "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE");
    // Company 01 is fixed, and number and series are bound as text with their leading zeros, as in
    // 000350.
    query.ParamByName("PCODEMPRESA").SetString("01");
    query.ParamByName("PNUMNF").SetString(numero);
    query.ParamByName("PSERIE").SetString(serie);
    // The query is left open for the caller to hand to a generator, so the query and its
    // connection must both outlive that use.
    query.Open();
}

// The billing of a note as the generation reads it (:PCODEMPRESA, :PCODPEDIDO).
inline constexpr const char* kConsultaPagamento =
    "SELECT ENCEFAT.CODCLIENTE, ENCEFAT.VLRRECEBER, ENCEFAT.VLRCHEQUE, ENCEFAT.VLRCHPREDATADO, ENCEFAT.VLRCONVENIO, "
    "ENCEFAT.VLRDINHEIRO, ENCEFAT.VLRCARTAO, ENCEFAT.CONVENIO, ENCEFAT.VLRTROCO, PEDIDOC.DESCCREDITO, "
    "PEDIDOC.CODPEDIDOIMPORTADO, PEDIDOC.TIPOPEDIDOIMPORTADO, CARTCON.CODCLIENTE AS CLIENTECONV "
    "FROM ENCEFAT INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = ENCEFAT.CODEMPRESA "
    "AND PEDIDOC.TIPOPEDIDO = ENCEFAT.TIPOPEDIDO AND PEDIDOC.CODPEDIDO = ENCEFAT.CODPEDIDO "
    "AND PEDIDOC.CODCLIENTE = ENCEFAT.CODCLIENTE LEFT JOIN CARTCON ON CARTCON.CODIGO = ENCEFAT.CONVENIO "
    "WHERE ENCEFAT.CODEMPRESA = :PCODEMPRESA AND ENCEFAT.TIPOPEDIDO = \"56\" AND ENCEFAT.CODPEDIDO = :PCODPEDIDO";

// The branch row as the generation reads it.
inline void AbrirFilial(foundation::SqlQuery& query) {
    // The city comes through a LEFT JOIN as well, so a branch whose CodCidade matches no city
    // still yields its row, with the city null.
    query.SetSQL(
        "Select Filiais.NomeEmpresa, Filiais.CGC, Filiais.InscEst, Filiais.Bairro, Cidades.Cidade, Filiais.Estado, "
        "Filiais.Endereco, Filiais.Numero From Filiais Left Join Cidades On Cidades.CodCidade = Filiais.CodCidade "
        "Where Filiais.CodEmpresa = :PCODEMPRESA");
    query.ParamByName("PCODEMPRESA").SetString("01");
    query.Open();
}

}  // namespace testtotais
