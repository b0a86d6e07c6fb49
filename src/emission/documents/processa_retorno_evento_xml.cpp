#include "emission/documents/processa_retorno_evento_xml.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "emission/documents/mensagemnfe_dao.h"
#include "emission/documents/no_xml.h"
#include "emission/documents/texto.h"
#include "foundation/logging/logs.h"
#include "foundation/util/errors.h"

namespace emission {

TProcessaRetornoEventoXML::TProcessaRetornoEventoXML(foundation::SqlConnection& conexao, const std::string& arquivo)
    : arquivo_(arquivo) {
    std::error_code ec;
    if (!std::filesystem::exists(arquivo_, ec))
        throw foundation::Erro("Erro ao ler retorno do xml.\rArquivo não encontrado " + arquivo_);

    foundation::GetLog().Info("TProcessaRetornoEventoXML", "Entrando   TProcessaRetornoEventoXML.Create :" + arquivo_);
    // The exit line is written however the reading ends.
    struct Saida {
        const std::string& arquivo;
        ~Saida() {
            foundation::GetLog().Info("TProcessaRetornoEventoXML",
                                      "Saindo   TProcessaRetornoEventoXML.Create :" + arquivo);
        }
    } saida{arquivo_};

    cStat_ = ValorTag("infEvento", "cStat");
    std::string motivo = ValorTag("infEvento", "xMotivo");
    xMotivo_ = TMensagemnfeDao(conexao).detalharRejeicao(cStat_, motivo, false, "", "", "");
    chNFe_ = ValorTag("infEvento", "chNFe");
    nSeqEvento_ = ValorTag("infEvento", "nSeqEvento");
    CNPJDest_ = ValorTag("infEvento", "CNPJDest");
    dhRegEvento_ = ValorTag("infEvento", "dhRegEvento");
    nProt_ = ValorTag("infEvento", "nProt");

    if (texto::Trim(chNFe_).empty() && texto::Trim(CNPJDest_).empty() && texto::Trim(nSeqEvento_).empty() &&
        texto::Trim(motivo).empty()) {
        // A batch SEFAZ refused as a whole (656 excessive use, 215 schema)
        // holds no infEvento: its own code and reason say why.
        semEvento_ = SemInfEvento();
        const std::string cStatLote = semEvento_ ? ValorTag("retEnvEvento", "cStat") : std::string();
        if (texto::Trim(cStatLote).empty())
            throw foundation::Erro(
                "Erro ao ler arquivo de retorno. As tags <chNFe> <nSeqEvento> <xMotivo> estão em branco.");
        cStat_ = cStatLote;
        xMotivo_ = TMensagemnfeDao(conexao).detalharRejeicao(cStat_, ValorTag("retEnvEvento", "xMotivo"), false, "",
                                                              "", "");
    }
}

std::string TProcessaRetornoEventoXML::ValorTag(const std::string& pai, const std::string& nome) const {
    DocumentoXml documento = CarregarArquivoXml(arquivo_);
    Busca busca{pai, nome, {}};
    pugi::xml_node raiz = documento->document_element();
    PercorrerNos(raiz, raiz.parent(), busca);
    return busca.resultado;
}

bool TProcessaRetornoEventoXML::SemInfEvento() const {
    DocumentoXml documento = CarregarArquivoXml(arquivo_);
    return !documento->find_node([](pugi::xml_node no) { return std::string_view(no.name()) == "infEvento"; });
}

void TProcessaRetornoEventoXML::PercorrerNos(pugi::xml_node no, pugi::xml_node paiDoNo, Busca& busca) {
    if (!no) return;
    // Depth-first in document order, without recursion: an answer nested
    // deeply must not exhaust the stack.
    std::vector<std::pair<pugi::xml_node, pugi::xml_node>> pendentes{{no, paiDoNo}};
    while (!pendentes.empty()) {
        auto [x, y] = pendentes.back();
        pendentes.pop_back();
        if (!x.first_child()) {
            if (y && busca.nome == y.name() && busca.pai == y.parent().name()) busca.resultado = x.value();
            continue;
        }
        size_t antes = pendentes.size();
        for (pugi::xml_node filho = x.first_child(); filho; filho = filho.next_sibling()) pendentes.push_back({filho, x});
        std::reverse(pendentes.begin() + static_cast<std::ptrdiff_t>(antes), pendentes.end());
    }
}

}  // namespace emission
