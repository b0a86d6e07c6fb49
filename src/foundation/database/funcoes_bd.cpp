/*
 * Reads or advances a Firebird generator through a one-row SELECT whose text is built from a
 * checked name.
 */
#include "foundation/database/funcoes_bd.h"

#include <cctype>

#include "foundation/database/sql_query.h"
#include "foundation/util/errors.h"

namespace foundation {
namespace {

bool IdentificadorValido(const std::string& nome) {
    // The casts keep bytes above 127 from reaching the ctype functions as negative values, which
    // would be undefined.
    if (nome.empty() || nome.size() > 31 || !std::isalpha(static_cast<unsigned char>(nome[0]))) return false;
    for (char c : nome)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) return false;
    return true;
}

}  // namespace

int64_t TFuncoesBD::ValorGenerator(SqlConnection& conexao, const std::string& nomeGenerator, bool somenteConsultar) {
    try {
        size_t b = nomeGenerator.find_first_not_of(' ');
        // For "  GEN_NF ", b is 2 and the last non-space is at 7, so 6 characters are kept.
        std::string nome = b == std::string::npos ? "" : nomeGenerator.substr(b, nomeGenerator.find_last_not_of(' ') - b + 1);
        if (nome.empty()) throw Erro("Informe o nome do Genarator.");
        // The name goes into the SQL text: only a plain identifier is accepted.
        if (!IdentificadorValido(nome)) throw Erro("Nome de generator inválido: " + nomeGenerator);
        // Step 0 returns the current value unchanged; step 1 advances it, and a rollback does not
        // undo that.
        SqlQuery query(conexao, "SELECT GEN_ID(" + nome + ", " + (somenteConsultar ? "0" : "1") +
                                    ") AS VALOR FROM RDB$DATABASE ");
        query.Open();
        return query.IsEmpty() ? 0 : query.FieldByName("VALOR").AsInt64();
    } catch (const std::exception& e) {
        throw Erro(e.what());
    }
}

}  // namespace foundation
