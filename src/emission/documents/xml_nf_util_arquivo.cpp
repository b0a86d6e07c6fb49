#include <charconv>
#include <filesystem>

#include "emission/documents/texto.h"
#include "emission/documents/xml_nf_util.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"
#include "foundation/util/funcoes.h"
#include "foundation/util/paths.h"

// The file-based look-up, apart from the text one: only it needs the database.
namespace emission {

namespace {

const std::string kPrefixoErro = "Não foi possivel localizar o item.\r\n";

int NumeroDoItem(const std::string& item) {
    int valor = 0;
    auto [fim, erro] = std::from_chars(item.data(), item.data() + item.size(), valor);
    if (item.empty() || erro != std::errc() || fim != item.data() + item.size())
        throw foundation::Erro("'" + item + "' não é um número inteiro válido.");
    return valor;
}

}  // namespace

std::string TXMLNFUtil::ItemDoArquivo(foundation::SqlConnection& conexao, const std::string& item,
                                      const std::string& empresa, const std::string& numero) {
    try {
        foundation::SqlQuery consulta(conexao, "Select DIRETORIOXML From PARANFE Where CODEMPRESA = :PCODEMPRESA");
        consulta.ParamByName("PCODEMPRESA").SetString(empresa);
        consulta.Open();
        std::string pasta = consulta.Eof() ? std::string() : consulta.FieldByName("DIRETORIOXML").AsString();
        consulta.Close();

        std::string arquivo = foundation::JoinPath(pasta, "NFE_ASSINADA" + foundation::ZerosEsquerda(numero, 8) + ".XML");
        std::error_code ec;
        if (!std::filesystem::exists(arquivo, ec)) return {};
        return ItemDoDocumento(NumeroDoItem(item), CarregarArquivoXml(arquivo));
    } catch (const std::exception& e) {
        throw foundation::Erro(kPrefixoErro + e.what());
    }
}

}  // namespace emission
