/*
 * Writes the transp group of an NFC-e, choosing between two sources for the carrier. A carrier
 * code on the sales header leads to a lookup in Transpt, and an empty code takes the data from the
 * branch row. Both paths fill the same transporta node, already attached to transp, through the
 * same document and IE helpers. The two header and branch queries must already stand on their
 * rows, since they are read here without being opened.
 */
#include "emission/xml/nfce/transporte_nfce.h"

#include <string>

#include "emission/xml/gerar_xml_nfe.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

using G = TClassGerarXmlNfe;

// CNPJ (padded to 14) for a document longer than 11 characters, else CPF
// (padded to 11).
void AdicionarDocumento(pugi::xml_node transporta, const std::string& documento) {
    // Trimming comes before measuring, because the length picks the tag and the padding: 13
    // characters get one leading zero and go out as CNPJ, 10 characters get one and go out as CPF.
    const std::string texto = foundation::Trim(documento);
    const int tamanho = foundation::Length(texto);
    if (tamanho > 11) {
        G::AdicionarTag(transporta, "CNPJ", foundation::StringOfChar('0', 14 - tamanho) + texto);
    } else {
        G::AdicionarTag(transporta, "CPF", foundation::StringOfChar('0', 11 - tamanho) + texto);
    }
}

// The building block writes IE even when empty (an exempt issuer or
// recipient must carry it); a carrier without IE simply has none.
void AdicionarIE(pugi::xml_node transporta, const std::string& inscricao) {
    if (!foundation::Trim(inscricao).empty()) G::AdicionarTag(transporta, "IE", inscricao);
}

}  // namespace

void GrupoTranspNFCe::GerarGrupoTranspNFCe(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                           pugi::xml_node infNFe, foundation::SqlQuery& cabecalho,
                                           foundation::SqlQuery& filial) {
    pugi::xml_node transp = G::CriarNo(documento, "transp");
    G::AdicionarNo(infNFe, transp);
    // The freight mode is fixed, whatever carrier is chosen below.
    G::AdicionarTag(transp, "modFrete", "0");
    pugi::xml_node transporta = G::CriarNo(documento, "transporta");
    G::AdicionarNo(transp, transporta);

    const std::string codTranspt = cabecalho.FieldByName("CodTranspt").AsString();
    if (!codTranspt.empty()) {
        foundation::SqlQuery transportadora(
            conexao,
            "Select Nome, CGCCPF, CodCidade, Endereco, Estado, InscEst, Placa From Transpt "
            "Where CodTranspt = :PCodTranspt");
        transportadora.ParamByName("PCodTranspt").SetString(codTranspt);
        transportadora.Open();
        // A code without a carrier row names nobody: no document of zeros.
        if (transportadora.Eof()) {
            // transporta is already a child of transp, so it has to be taken out again; transp
            // stays in the note with modFrete alone.
            transp.remove_child(transporta);
            return;
        }
        // Reads the query's current row, so it may be called only after the end-of-rows test
        // above.
        auto campo = [&transportadora](const char* nome) { return transportadora.FieldByName(nome).AsString(); };
        AdicionarDocumento(transporta, campo("CGCCPF"));
        G::AdicionarTag(transporta, "xNome", campo("Nome"));
        AdicionarIE(transporta, campo("InscEst"));
        G::AdicionarTag(transporta, "xEnder", campo("Endereco"));
        G::AdicionarTag(transporta, "xMun", foundation::Trim(G::NomeCidade(conexao, campo("CodCidade"))));
        G::AdicionarTag(transporta, "UF", campo("Estado"));
        return;
    }
    // The sale names no carrier, so the branch acts as its own, with the same tags in the same
    // order as above.
    AdicionarDocumento(transporta, filial.FieldByName("CGC").AsString());
    G::AdicionarTag(transporta, "xNome", filial.FieldByName("NomeEmpresa").AsString());
    AdicionarIE(transporta, filial.FieldByName("InscEst").AsString());
    // The branch keeps street, number and district in separate columns, joined here with single
    // spaces: "Rua A", "10" and "Centro" give "Rua A 10 Centro". The carrier's address above comes
    // from one column.
    G::AdicionarTag(transporta, "xEnder", filial.FieldByName("Endereco").AsString() + " " +
                                              filial.FieldByName("Numero").AsString() + " " +
                                              filial.FieldByName("Bairro").AsString());
    G::AdicionarTag(transporta, "xMun", foundation::Trim(filial.FieldByName("Cidade").AsString()));
    G::AdicionarTag(transporta, "UF", filial.FieldByName("Estado").AsString());
}

}  // namespace emission
