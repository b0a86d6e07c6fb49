// ctest-label: foundation
#include <gtest/gtest.h>

#include "foundation/database/traduzir_erro_banco.h"
#include "foundation/util/errors.h"

using foundation::TraduzirErroBanco;

namespace {

// Two table rows expect this text: the plain key violation, and the message that also contains
// "Column unknown". The comparison is on the whole string, so the \r between the two sentences
// counts as much as the words.
const std::string kDuplicado =
    "O registro não pode ser gravado, os dados informados estão duplicados.\rFavor acionar o suporte técnico.";
// Expected for the consistency check failure and for the corrupt file. The I/O error row in the
// table opens with the same sentence and differs only after the \r, so a check on the beginning
// alone would not tell the two translations apart.
const std::string kInacessivel =
    "O arquivo Banco de Dados está inacessível no momento.\rAcione o suporte para validar a causa e realizar a "
    "possível correção.";
// Shared by the unknown table and the foreign key violation. The text ends without a full stop,
// and adding one here would make both rows fail.
const std::string kEstrutura =
    "O Banco de Dados está com a estrutura incorreta, não sendo possível gravar a informação. Acione o suporte para "
    "validar a causa e realizar a possível correção";

// Builds the expected text for a NULL in a required column. The caller passes the name as the user
// should read it, without the engine's quotes: "COMPLNFCE"."STATUS" in the message becomes
// COMPLNFCE.STATUS here, while an unqualified STATUS stays STATUS.
std::string Campo(const std::string& nome) {
    // The blank after the last full stop belongs to the translation, and the equality check fails
    // without it.
    return "O registro não pode ser gravado, o campo '" + nome +
           "' possui um valor inválido. Localize o campo e destaque um valor correto. ";
}

}  // namespace

// Runs message texts through the translator without a database. The rows also fix how close
// messages are kept apart: "I/O error for file" and "I/O error during "open" operation" share the
// line "Error while trying to open file" but lead to different advice. For the validation error, a
// value of *** null *** is translated, and a value of 5 leaves the message as it came.
TEST(TraduzirErroBanco, Table) {
    // One case: the raw engine text and the complete translation. Where both strings are equal, as
    // in the last two rows, the translator must hand the message back unchanged, and that includes
    // the empty string.
    struct Row {
        std::string message, expected;
    } rows[] = {
        {"violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"X\"", kDuplicado},
        {"validation error for column \"COMPLNFCE\".\"STATUS\", value \"*** null ***\"", Campo("COMPLNFCE.STATUS")},
        {"validation error for column STATUS, value \"*** null ***\"", Campo("STATUS")},
        {"Statement failed\nvalidation error for column \"T\".\"A\"\nvalue \"*** null ***\"", Campo("T.A")},
        {"internal gds software consistency check (decompression overran buffer (179))", kInacessivel},
        {"database file appears corrupt ()", kInacessivel},
        {"I/O error for file \"/dados/ERP.FDB\"\nError while trying to open file",
         "O arquivo Banco de Dados está inacessível no momento.\rCertifique-se de que o seu servidor esteja ligado, "
         "caso persista acione o suporte para validar a causa e realizar a correção"},
        {"Dynamic SQL Error\nSQL error code = -204\nTable unknown\nXPTO", kEstrutura},
        {"Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nNOVACOLUNA",
         "Campo não existe. Verificar integridade dos metadados no painel cliente."},
        {"violation of FOREIGN KEY constraint \"FK_A\" on table \"A\"", kEstrutura},
        {"arithmetic exception, numeric overflow, or string truncation\nstring right truncation",
         "A informação preenchida está ultrapassando o tamanho suportado pelo campo.\rFaça uma vistoria dos campos que "
         "está preenchendo e certifique-se de que a quantidade de caracteres informados em cada campo não está "
         "ultrapassando, como por exemplo um numero a mais ou um nome grande. Caso não identifique, acione o suporte "
         "para validar a causa e realizar a possível correção"},
        {"lock conflict on no wait transaction\ndeadlock",
         "Interrompa o processo que está executando, está sendo executada uma ação no mesmo registro e isto está "
         "causando impacto para gravar os dados. Certifique-se de que não há outro usuário realizando o mesmo processo "
         "antes de efetuar uma nova tentativa."},
        {"conversion error from string \"abc\"",
         "Possivelmente existe uma divergência na estrutura dos bancos de dados. No servidor da filial, acesse o "
         "Painel Cliente e clique no botão 'Verificar Integridade', provavelmente vai apresentar alguns dados e assim "
         "deverá acionar o suporte e passar essa informação."},
        {"The operation timed out",
         "Durante a integração dos dados, foi excedido o tempo limite suportado para sincronizar a quantidade de "
         "registros definido no pacote.\rIsso pode ocorrer por uma possível instabilidade da sua conexão de internet "
         "em enviar o pacote de dados. Recomendamos inicialmente certificar se a internet está estável, caso sim, "
         "acione nossa equipe de suporte."},
        {"unavailable database",
         "Banco de Dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, recomendo "
         "reinicia-lo. Se está ocorrendo em todos os computadores da empresa, a orientação é reiniciar o servidor. "
         "\rFeito os procedimentos recomendados e a situação persiste, acione o suporte para validar a causa e "
         "realizar a possível correção."},
        {"I/O error during \"open\" operation for file \"/x.fdb\"\nError while trying to open file\nNo such file",
         "Banco de dados inacessível. \rA situação pode ocorrer por alguma mudança no endereço do seu banco de dados, "
         "sendo assim será necessário efetuar a correção. Acione o suporte para validar a causa e realizar a possível "
         "correção."},
        {"Unable to complete network request to host \"srv\".\nFailed to establish a connection.",
         "Banco de dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, recomendo verificar "
         "a sua conexão e\\ou cabo de rede. Se está ocorrendo em todos os computadores da empresa, a orientação é "
         "verificar a conexão de rede interna da sua empresa, se necessário acione o técnico responsável pela sua "
         "Infra-estrutura."},
        // Not NULL: row 2 does not apply and nothing later matches.
        {"validation error for column \"T\".\"A\", value \"5\"", "validation error for column \"T\".\"A\", value \"5\""},
        // Two patterns: the earlier row wins.
        {"Column unknown; violation of PRIMARY or UNIQUE KEY", kDuplicado},
        {"alguma outra falha", "alguma outra falha"},
        {"", ""},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row. The
    // message is streamed because the rows have no name of their own.
    for (const auto& r : rows) EXPECT_EQ(TraduzirErroBanco(r.message), r.expected) << r.message;
}

// Covers the call that receives an exception object instead of a string. It must translate the
// text of the exception by the same rules as the table, including the return of an unmatched text
// as it is.
TEST(TraduzirErroBanco, TakesTheMessageOfAnException) {
    // Written in capitals on purpose: the table holds the same phrase in lower case, so this also
    // proves that matching ignores case.
    foundation::Erro erro("LOCK CONFLICT ON NO WAIT TRANSACTION");
    // The first 25 bytes are exactly "Interrompa o processo que". They are plain ASCII, so the cut
    // cannot fall inside an accented character, which takes two bytes in UTF-8.
    EXPECT_EQ(TraduzirErroBanco(erro).substr(0, 25), "Interrompa o processo que");
    // A standard exception is accepted too, not just the project's Erro. Nothing matches "x", so
    // it comes back untouched.
    std::runtime_error other("x");
    EXPECT_EQ(TraduzirErroBanco(other), "x");
}
