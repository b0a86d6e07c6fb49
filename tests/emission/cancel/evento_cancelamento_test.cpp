// ctest-label: cancellation
#include "emission/cancel/evento_cancelamento.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "emission/cancel/validacoes_evento.h"
#include "support/temp_dir.h"

using namespace emission;

namespace {

// Exercises the cancellation event: the field checks that run on its values, the request XML built
// from a record, and the text handling of the reply up to the stored procEventoNFe document. A
// check returns an empty string when it accepts a value and its own message otherwise, so the
// tests compare whole texts. The request is parsed back with pugixml, while the reply and the
// stored document are compared character by character, spaces and line ends included. The tests
// share only this 44-digit key, which also has to come back inside the event's Id.
const std::string kChave = "35240311222333000181650010000001231123456780";

// Needed because std::string(n, c) repeats a single char, while "ç" takes two bytes in UTF-8 and
// has to be repeated as a string. Zero or a negative n gives an empty string.
std::string Repetir(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

}  // namespace

// Each check passes or gives its own text, whatever else is wrong.
TEST(ValidacoesEvento, EachCheckWithItsText) {
    // Ends in a colon without a blank, so the rejected value follows directly: "0" gives
    // "...Nacional :0", and an empty value leaves just this text.
    const std::string orgao =
        "Código do órgão de recepção do Evento. Utilizar a Tabela do IBGE, utilizar 90 para identificar o Ambiente "
        "Nacional :";
    const std::string motivo = "Motivo deve ser maior que 15 e menor que 255.";
    // The function pointer lets one table drive checks that share a signature; a new case needs
    // only a row with the check, the value and the expected text.
    struct {
        std::string (*validar)(const std::string&);
        std::string valor;
        std::string esperado;
    } casos[] = {
        {ValidarCOrgao, "35", ""},
        {ValidarCOrgao, "90", ""},
        {ValidarCOrgao, "0", orgao + "0"},
        {ValidarCOrgao, "", orgao},
        {ValidarCOrgao, "350", orgao + "350"},
        {ValidarTpAmb, "1", ""},
        {ValidarTpAmb, "2", ""},
        {ValidarTpAmb, "3", "Identificação do Ambiente inválida: 3"},
        {ValidarTpAmb, "", "Identificação do Ambiente inválida: "},
        {ValidarChave, kChave, ""},
        {ValidarChave, kChave.substr(1), "Chave de acesso inválida: " + kChave.substr(1)},
        {ValidarChave, "", "Chave de acesso inválida: "},
        {ValidarSeqEvento, "1", ""},
        {ValidarSeqEvento, "20", ""},
        {ValidarSeqEvento, "", "Seqüencial do evento inválido: "},
        {ValidarSeqEvento, "100", "Seqüencial do evento inválido: 100"},
        {ValidarSeqEvento, "A", "Seqüencial do evento inválido: A"},
        {ValidarSeqEvento, " 1", "Seqüencial do evento inválido:  1"},
        {ValidarJustificativa, std::string(15, 'x'), motivo},
        {ValidarJustificativa, std::string(16, 'x'), ""},
        {ValidarJustificativa, std::string(255, 'x'), ""},
        {ValidarJustificativa, std::string(256, 'x'), motivo},
        {ValidarJustificativa, "", motivo},
        // Characters, not bytes: 15 "ç" are 30 bytes and still too short,
        // 255 of them (510 bytes) are still allowed.
        {ValidarJustificativa, Repetir("ç", 15), motivo},
        {ValidarJustificativa, Repetir("ç", 16), ""},
        {ValidarJustificativa, Repetir("ç", 255), ""},
    };
    for (const auto& c : casos) {
        // The brackets make blank and empty values visible in a failure, for instance "[ 1]" or
        // "[]".
        SCOPED_TRACE("[" + c.valor + "]");
        EXPECT_EQ(c.validar(c.valor), c.esperado);
    }
}

// The first call must come before the file is written, since it expects the error. An empty file
// is then enough to pass, so the check depends on presence and not on content.
TEST(ValidacoesEvento, SignerMustBeInTheProgramFolder) {
    testsupport::ProgramFolderGuard programa;
    EXPECT_EQ(VerificarAssinador(), "Assinador Não encontrado: Zyn_Assinatura_NFC-e.exe");
    testsupport::WriteFile(programa.path() / "Zyn_Assinatura_NFC-e", "");
    EXPECT_EQ(VerificarAssinador(), "");
}

// The request carries the record's values; markup characters of the reason
// reach SEFAZ as text, not as markup.
TEST(EventoCancelamento, RequestWithTheRecordsValuesAndAnEscapedReason) {
    // Holds both angle brackets, an ampersand, quotes and accented letters, so escaping and
    // encoding are tested by the same value.
    const std::string motivo = "Cliente <desistiu> & \"voltou\" atrás";
    TRegistroCancelFatur registro;
    registro.SetChaveAcesso(kChave);
    registro.SetCOrgao("35");
    registro.SetSeqEvento("1");
    registro.SetProtocolo("135240000000001");
    registro.SetJustificativa(motivo);
    const std::string texto =
        MontarEnvEventoCancelamento(registro, "42", "2", "11222333000181", "2024-03-05T14:07:09-03:00");

    // rfind with position 0 can only match at the start, so this requires the text to begin with
    // the XML declaration.
    EXPECT_EQ(texto.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << texto;
    // Looks at the raw text, because after parsing the escaped and the plain form of the reason
    // can no longer be told apart.
    EXPECT_EQ(texto.find("<xJust>Cliente <desistiu>"), std::string::npos);
    pugi::xml_document doc;
    // ASSERT rather than EXPECT: without a parsed document every lookup below would fail and bury
    // the real cause.
    ASSERT_TRUE(doc.load_string(texto.c_str())) << texto;
    const auto env = doc.child("envEvento");
    EXPECT_STREQ(env.attribute("xmlns").value(), "http://www.portalfiscal.inf.br/nfe");
    EXPECT_STREQ(env.attribute("versao").value(), "1.00");
    EXPECT_STREQ(env.child_value("idLote"), "42");
    const auto inf = env.child("evento").child("infEvento");
    EXPECT_STREQ(env.child("evento").attribute("versao").value(), "1.00");
    // The Id is "ID", the event type 110111, the 44-digit key and the sequence padded to two
    // digits. The record's "1" becomes "01" here, while nSeqEvento below stays "1".
    EXPECT_EQ(std::string(inf.attribute("Id").value()), "ID110111" + kChave + "01");
    const std::pair<const char*, std::string> esperados[] = {
        {"cOrgao", "35"},      {"tpAmb", "2"},      {"CNPJ", "11222333000181"},
        {"chNFe", kChave},     {"dhEvento", "2024-03-05T14:07:09-03:00"},
        {"tpEvento", "110111"}, {"nSeqEvento", "1"}, {"verEvento", "1.00"},
    };
    // Joining the child names checks order and completeness at once: a missing, extra or moved
    // element changes the string.
    std::string ordem;
    for (auto filho : inf.children()) ordem += std::string(filho.name()) + " ";
    EXPECT_EQ(ordem, "cOrgao tpAmb CNPJ chNFe dhEvento tpEvento nSeqEvento verEvento detEvento ");
    // child_value gives an empty string for an absent element, so a missing field shows up as a
    // mismatch.
    for (const auto& [nome, valor] : esperados) EXPECT_EQ(inf.child_value(nome), valor) << nome;
    const auto det = inf.child("detEvento");
    EXPECT_STREQ(det.attribute("versao").value(), "1.00");
    EXPECT_STREQ(det.child_value("descEvento"), "Cancelamento");
    EXPECT_STREQ(det.child_value("nProt"), "135240000000001");
    // The parser has turned the entities back into characters, so equality with the original
    // reason shows that escaping lost nothing.
    EXPECT_EQ(det.child_value("xJust"), motivo);
}

// In the first reply the new element lands between cOrgao and the outer cStat, and the nested
// cStat gets none. A reply that already has verAplic, or one without any cStat, comes back
// unchanged.
TEST(EventoCancelamento, VerAplicOnlyWhereMissing) {
    struct {
        const char* resposta;
        const char* esperado;
    } casos[] = {
        {"<retEnvEvento><tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>128</cStat><retEvento><infEvento><cStat>135</cStat>"
         "</infEvento></retEvento></retEnvEvento>",
         "<retEnvEvento><tpAmb>2</tpAmb><cOrgao>35</cOrgao><verAplic>SEF</verAplic><cStat>128</cStat><retEvento>"
         "<infEvento><cStat>135</cStat></infEvento></retEvento></retEnvEvento>"},
        {"<retEnvEvento><verAplic>SP_EVENTOS</verAplic><cStat>128</cStat></retEnvEvento>",
         "<retEnvEvento><verAplic>SP_EVENTOS</verAplic><cStat>128</cStat></retEnvEvento>"},
        {"<retEnvEvento><xMotivo>sem status</xMotivo></retEnvEvento>",
         "<retEnvEvento><xMotivo>sem status</xMotivo></retEnvEvento>"},
    };
    for (const auto& c : casos) EXPECT_EQ(InserirVerAplic(c.resposta), c.esperado);
}

TEST(EventoCancelamento, StoredProcEventoText) {
    const std::string requisicao =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento xmlns=\"N\" versao=\"1.00\"><idLote>1</idLote>"
        "<evento versao=\"1.00\"><infEvento Id=\"X\"/></evento></envEvento>";
    const std::string resposta =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnvEvento versao=\"1.00\"><cStat>128</cStat>"
        "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento></retEnvEvento>";
    // Only evento and retEvento are carried over; both XML declarations, the outer wrappers,
    // idLote and the outer cStat are dropped. The doubled blank after the opening name, the blank
    // before the closing bracket and the CRLF line ends are part of the compared text.
    EXPECT_EQ(MontarProcEventoNFe("http://www.portalfiscal.inf.br/nfe", "1.00", requisicao, resposta),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe  xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "versao=\"1.00\">\r\n"
              "<evento versao=\"1.00\"><infEvento Id=\"X\"/></evento>\r\n"
              "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento>\r\n"
              "</procEventoNFe >\r\n");
    // Both CRLF and a lone LF are removed, with nothing put in their place.
    EXPECT_EQ(JuntarLinhas("<a>\r\n<b>x</b>\n</a>\r\n"), "<a><b>x</b></a>");
}
