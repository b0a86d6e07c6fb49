#pragma once
#include <string>

#include <pugixml.hpp>

namespace foundation {
class SqlConnection;
}

namespace emission {

// Reads the answer file of an event sent to SEFAZ (a cancellation, or the
// event part of a situation answer): the fields of infEvento found by tag
// name, the reason already turned into the user text of the rejection.
class TProcessaRetornoEventoXML {
public:
    // Fails with "Erro ao ler retorno do xml.\rArquivo não encontrado <file>"
    // for a missing file, with the reader's error (ErroLeituraXml) for a file
    // that is not XML, and with the blank-tags error when chNFe, CNPJDest,
    // nSeqEvento and xMotivo are all blank, unless the answer holds no
    // infEvento at all: a batch refused as a whole then gives its own cStat
    // and reason.
    TProcessaRetornoEventoXML(foundation::SqlConnection& conexao, const std::string& arquivo);

    const std::string& GetCStat() const { return cStat_; }
    const std::string& GetXMotivo() const { return xMotivo_; }
    const std::string& GetChNFe() const { return chNFe_; }
    // True when the answer carries an event of its own (infEvento); a batch
    // answer without one registers nothing, whatever its cStat.
    bool TemEvento() const { return !semEvento_; }

    // Text of element `nome` whose parent is named `pai`, read afresh from the
    // answer file; the last match in document order wins; empty when none.
    std::string ValorTag(const std::string& pai, const std::string& nome) const;

    struct Busca {
        std::string pai;
        std::string nome;
        std::string resultado;
    };
    // Walks the subtree of `no` (whose parent is `paiDoNo`) in document order;
    // every leaf under an element `busca.nome` whose parent is `busca.pai`
    // sets `busca.resultado` to the leaf's value.
    static void PercorrerNos(pugi::xml_node no, pugi::xml_node paiDoNo, Busca& busca);

private:
    // True when the answer holds no infEvento at all (a refused batch).
    bool SemInfEvento() const;

    std::string arquivo_;
    std::string cStat_;
    std::string xMotivo_;
    std::string chNFe_;
    std::string nSeqEvento_;
    std::string CNPJDest_;
    std::string dhRegEvento_;
    std::string nProt_;
    bool semEvento_ = false;
};

}  // namespace emission
