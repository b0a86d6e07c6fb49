#include "emission/documents/descricao_item_rejeicao.h"

#include <exception>

#include <pugixml.hpp>

#include "emission/documents/no_xml.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"

namespace emission {

std::string DescricaoItemRejeicao(const foundation::TIdentidadeNota& nota, foundation::SqlConnection& conexao,
                                  int item) {
    try {
        foundation::SqlQuery query(conexao,
                                   "Select NFCEASSINADAXML From ComplNFCe Where CodEmpresa = :PCodEmpresa And NumNFCe "
                                   "= :PNumNFCe And Serie = :PSerie");
        nota.Vincular(query, "PCodEmpresa", "PNumNFCe", "PSerie");
        query.Open();
        if (query.Eof()) throw foundation::Erro("Nota " + nota.Numero() + " não encontrada.");
        const std::string xml = query.FieldByName("NFCEASSINADAXML").AsString();
        pugi::xml_document documento;
        const pugi::xml_parse_result lido = documento.load_buffer(xml.data(), xml.size());
        if (!lido) throw foundation::Erro(std::string("XML da nota ilegível: ") + lido.description());
        const pugi::xml_node infNFe = PrimeiroFilho(documento.document_element(), "infNFe");
        int n = 0;
        for (pugi::xml_node det = infNFe.first_child(); det; det = det.next_sibling()) {
            if (NomeLocal(det.name()) != "det") continue;
            if (++n != item) continue;
            const pugi::xml_node prod = PrimeiroFilho(det, "prod");
            return std::string(PrimeiroFilho(prod, "cProd").child_value()) + " - " +
                   PrimeiroFilho(prod, "xProd").child_value();
        }
        throw foundation::Erro("Item " + std::to_string(item) + " não encontrado na nota.");
    } catch (const std::exception& e) {
        throw foundation::Erro(std::string("Não foi possivel localizar o item rejeitado.\r\n") + e.what());
    }
}

}  // namespace emission
