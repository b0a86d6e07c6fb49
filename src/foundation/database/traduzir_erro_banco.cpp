/*
 * Translates a database error by searching an uppercase copy of the message for known English
 * fragments and returning a Portuguese text. The duplicate-key test runs first, then the
 * NULL-column test, which alone builds its text from part of the message, then the table from top
 * to bottom. The first hit ends the search, so order decides when a message contains several
 * fragments.
 */
#include "foundation/database/traduzir_erro_banco.h"

#include "foundation/util/charset.h"

namespace foundation {
namespace {

// Shared by the consistency-check and corrupt-file entries, so an edit here changes the answer for
// both.
constexpr const char* kInacessivelSuporte =
    "O arquivo Banco de Dados está inacessível no momento.\rAcione o suporte para validar a causa e realizar a "
    "possível correção.";
// Shared by the unknown-table and foreign-key entries.
constexpr const char* kEstruturaIncorreta =
    "O Banco de Dados está com a estrutura incorreta, não sendo possível gravar a informação. Acione o suporte para "
    "validar a causa e realizar a possível correção";

struct Traducao {
    // Must be written in upper case, because it is searched for in an uppercased message; a
    // lowercase letter here would never match.
    const char* padrao;
    const char* texto;
};

// In the order they are tried (the NULL-column case comes second and is handled apart).
constexpr Traducao kDepoisDaColuna[] = {
    {"INTERNAL GDS SOFTWARE CONSISTENCY CHECK", kInacessivelSuporte},
    {"DATABASE FILE APPEARS CORRUPT", kInacessivelSuporte},
    {"I/O ERROR FOR FILE ",
     "O arquivo Banco de Dados está inacessível no momento.\rCertifique-se de que o seu servidor esteja ligado, caso "
     "persista acione o suporte para validar a causa e realizar a correção"},
    {"TABLE UNKNOWN", kEstruturaIncorreta},
    {"COLUMN UNKNOWN", "Campo não existe. Verificar integridade dos metadados no painel cliente."},
    {"VIOLATION OF FOREIGN KEY CONSTRAINT", kEstruturaIncorreta},
    {"ARITHMETIC EXCEPTION, NUMERIC OVERFLOW, OR STRING TRUNCATION",
     "A informação preenchida está ultrapassando o tamanho suportado pelo campo.\rFaça uma vistoria dos campos que "
     "está preenchendo e certifique-se de que a quantidade de caracteres informados em cada campo não está "
     "ultrapassando, como por exemplo um numero a mais ou um nome grande. Caso não identifique, acione o suporte para "
     "validar a causa e realizar a possível correção"},
    {"LOCK CONFLICT ON NO WAIT TRANSACTION",
     "Interrompa o processo que está executando, está sendo executada uma ação no mesmo registro e isto está causando "
     "impacto para gravar os dados. Certifique-se de que não há outro usuário realizando o mesmo processo antes de "
     "efetuar uma nova tentativa."},
    {"CONVERSION ERROR FROM STRING",
     "Possivelmente existe uma divergência na estrutura dos bancos de dados. No servidor da filial, acesse o Painel "
     "Cliente e clique no botão 'Verificar Integridade', provavelmente vai apresentar alguns dados e assim deverá "
     "acionar o suporte e passar essa informação."},
    {"THE OPERATION TIMED OUT",
     "Durante a integração dos dados, foi excedido o tempo limite suportado para sincronizar a quantidade de registros "
     "definido no pacote.\rIsso pode ocorrer por uma possível instabilidade da sua conexão de internet em enviar o "
     "pacote de dados. Recomendamos inicialmente certificar se a internet está estável, caso sim, acione nossa equipe "
     "de suporte."},
    {"UNAVAILABLE DATABASE",
     "Banco de Dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, recomendo reinicia-lo. "
     "Se está ocorrendo em todos os computadores da empresa, a orientação é reiniciar o servidor. \rFeito os "
     "procedimentos recomendados e a situação persiste, acione o suporte para validar a causa e realizar a possível "
     "correção."},
    {"ERROR WHILE TRYING TO OPEN FILE",
     "Banco de dados inacessível. \rA situação pode ocorrer por alguma mudança no endereço do seu banco de dados, "
     "sendo assim será necessário efetuar a correção. Acione o suporte para validar a causa e realizar a possível "
     "correção."},
    {"UNABLE TO COMPLETE NETWORK REQUEST TO HOST",
     "Banco de dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, recomendo verificar a "
     "sua conexão e\\ou cabo de rede. Se está ocorrendo em todos os computadores da empresa, a orientação é verificar "
     "a conexão de rede interna da sua empresa, se necessário acione o técnico responsável pela sua Infra-estrutura."},
};

// Kept as a constant because its length, 27 characters, also gives the place where the column name
// starts.
constexpr const char* kColunaValidacao = "VALIDATION ERROR FOR COLUMN";

// The column named after the pattern: up to the next comma or line end,
// without blanks and double quotes ("T"."A" -> T.A).
std::string NomeColuna(std::string_view mensagem, size_t inicio) {
    // The caller passes the offset just past a found pattern, so it is at most the message length
    // and substr cannot throw.
    std::string_view resto = mensagem.substr(inicio);
    // When no comma or line end follows, find_first_of gives npos and the whole remainder is kept.
    resto = resto.substr(0, resto.find_first_of(",\r\n"));
    std::string nome;
    for (char c : resto) {
        if (c != '"') nome += c;
    }
    const char* brancos = " \t";
    // For ` "T"."A", value` the cut leaves ` "T"."A"`, dropping quotes leaves ` T.A`, and b = 1
    // skips the leading blank to give `T.A`. A name made of blanks alone has no such position and
    // returns empty.
    size_t b = nome.find_first_not_of(brancos);
    if (b == std::string::npos) return "";
    return nome.substr(b, nome.find_last_not_of(brancos) - b + 1);
}

}  // namespace

std::string TraduzirErroBanco(std::string_view mensagem) {
    const std::string maiusculas = AsciiUpper(mensagem);
    auto contem = [&](const char* padrao) { return maiusculas.find(padrao) != std::string::npos; };

    if (contem("VIOLATION OF PRIMARY OR UNIQUE KEY")) {
        return "O registro não pode ser gravado, os dados informados estão duplicados.\rFavor acionar o suporte "
               "técnico.";
    }
    // Both fragments are required: a validation error on a column for another reason falls through
    // to the table.
    if (size_t pos = maiusculas.find(kColunaValidacao); pos != std::string::npos && contem("*** NULL ***")) {
        // The offset comes from the uppercase copy but is applied to the original message, so the
        // column keeps its own case. This relies on AsciiUpper preserving the length and position
        // of every byte.
        return "O registro não pode ser gravado, o campo '" +
               NomeColuna(mensagem, pos + std::char_traits<char>::length(kColunaValidacao)) +
               "' possui um valor inválido. Localize o campo e destaque um valor correto. ";
    }
    // A message holding both "I/O error for file " and "error while trying to open file" gets the
    // text of the former, which stands earlier. A new entry that overlaps another must be placed
    // with this in mind.
    for (const auto& t : kDepoisDaColuna) {
        if (contem(t.padrao)) return t.texto;
    }
    // Returns the original rather than the uppercase copy, so an unknown error stays readable for
    // diagnosis.
    return std::string(mensagem);
}

std::string TraduzirErroBanco(const std::exception& erro) { return TraduzirErroBanco(std::string_view(erro.what())); }

}  // namespace foundation
