#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "foundation/util/errors.h"
#include "support/temp_dir.h"

namespace testbindings {

inline const std::string kNamespaceNota = "http://www.portalfiscal.inf.br/nfe";
inline const std::string kChave = "35240511222333000181650010000003101876543210";

// A small note: NFe in the national namespace around an infNFe that holds
// `conteudo`.
inline std::string Nota(const std::string& conteudo, const std::string& versao = "4.00") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"" + kNamespaceNota + "\"><infNFe versao=\"" +
           versao + "\" Id=\"NFe" + kChave + "\">" + conteudo + "</infNFe></NFe>";
}

// Notes written to files of a temporary folder, as the DANFE printing
// writes a stored note before loading it.
class ArquivosNota {
public:
    std::string Gravar(const std::string& xml) {
        const auto arquivo = pasta_ / ("nota" + std::to_string(++gravados_) + ".xml");
        testsupport::WriteFile(arquivo, xml);
        return arquivo.string();
    }
    const testsupport::TempDir& pasta() const { return pasta_; }

private:
    testsupport::TempDir pasta_;
    int gravados_ = 0;
};

// The text a read gives, or the failure it raises as "<kind>: <message>",
// where the kind is the name of the exception type without its namespace.
inline std::string Resultado(const std::function<std::string()>& leitura) {
    try {
        return leitura();
    } catch (const foundation::Erro& e) {
        std::string tipo = foundation::NomeClasseErro(e);
        tipo = tipo.substr(tipo.rfind(':') + 1);
        return tipo + ": " + e.what();
    }
}

}  // namespace testbindings
