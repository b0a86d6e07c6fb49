// ctest-label: generation
// ctest-needs: firebird
// Storing the signed NFC-e: the QR placeholders filled in the text (the
// signature still verifies), the COMPLNFCE row inserted or updated, the
// first key kept, a cancelled note refused.
#include <gtest/gtest.h>

#include "emission/signer/comando_assinador.h"
#include "emission/xml/contexto_geracao.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "emission/xml/nfce/gravar_nfce_assinada.h"
#include "geracao_fixture.h"

using namespace emission;
using namespace testgeracao;
using foundation::ui::RecordingUserInterface;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The whole text a refused call must give back, compared with ==, so the lone \r that parts the
// two sentences (no \n after it) is pinned too.
const std::string kCancelada =
    "A nota fiscal eletrônica 123 está cancelada e não poderá ser emitida.\r"
    "Pesquise esta nota fiscal na opção de pesquisa status NF-e no menu NF-e.";

TEST(PreencherMarcadoresQRCode, OnlyThePlaceholdersChange) {
    // The ampersand entity and the starred x inside infNFe are decoys: they share characters with
    // the placeholders, so a fill that matched less than the complete marker would alter them.
    const std::string assinada =
        "<NFe><infNFe Id=\"NFe1\">&amp; *x*</infNFe><infNFeSupl><qrCode><![CDATA[&QR-CODE&]]></qrCode>"
        "<urlChave>*URL-QR*</urlChave></infNFeSupl></NFe>";
    // The same ampersand is treated differently by place: the QR text lands in a CDATA section and
    // stays raw, while the address lands in plain element content and becomes &amp;.
    EXPECT_EQ(PreencherMarcadoresQRCode(assinada, "http://q?p=1|2&x", "http://c?a=1&b=2", true),
              "<NFe><infNFe Id=\"NFe1\">&amp; *x*</infNFe><infNFeSupl><qrCode><![CDATA[http://q?p=1|2&x]]></qrCode>"
              "<urlChave>http://c?a=1&amp;b=2</urlChave></infNFeSupl></NFe>");
    // Layout 3.10 has no urlChave to fill.
    EXPECT_EQ(PreencherMarcadoresQRCode("<a>&QR-CODE&</a><b>*URL-QR*</b>", "Q", "U", false),
              "<a>Q</a><b>*URL-QR*</b>");
}

class GravarNFCeAssinadaTest : public GeracaoTest {
protected:
    // Must match the TIPOAMB of the PARANFCEWS row that the last test inserts; it is also the
    // value expected in the TIPOAMBIENTE column.
    GravarNFCeAssinadaTest() { contexto_.tipoAmbiente = "2"; }

    // Runs the real signing command: writes the unsigned note where the command looks for it,
    // waits, then reads the signed file. It uses EXPECT because gtest's ASSERT cannot stand in a
    // function that returns a value, so a failed signing is recorded and the read still follows.
    std::string Assinar() {
        WriteFile(ArquivoXmlNFCe(pasta_, foundation::TIdentidadeNota("01", "123", "01")), NotaMinima());
        std::string saida, erro;
        EXPECT_TRUE(RedirectedExecute(ComandoAssinaNota(pasta_, foundation::TIdentidadeNota("01", "123", "01")), saida,
                                      erro, "", "N", false, 600000));
        return ReadFile(ArquivoNFeAssinada(pasta_, foundation::TIdentidadeNota("01", "123", "01")));
    }

    // Returns the error text, "" when the note was stored. erro starts with an old text, so a test
    // expecting "" also proves that the call clears what was there before.
    std::string Gravar(const std::string& chave, const std::string& assinada, bool regerar) {
        std::string erro = "anterior";
        TClassGerarXmlNFCe::FGravarNFCEAssinada(conexao_, contexto_, "01", "123", "01", chave, assinada,
                                                (xml_ / "NFE_ASSINADA123_01.XML").string(), regerar, erro);
        return erro;
    }

    // Seeds the row an earlier issue would have left. The text <antiga/> is a marker: finding it
    // afterwards shows that the stored note was not overwritten. The values are pasted between
    // quotes, so pass none with an apostrophe.
    void LinhaExistente(const std::string& status, const std::string& chave, const std::string& cancelamento = "") {
        Executar("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML, "
                 "CANCELAMENTOXML) VALUES ('01', '123', '01', '" + status + "', '" + chave + "', '<antiga/>', '" +
                 cancelamento + "')");
    }

    ContextoGeracao contexto_;
};

TEST_F(GravarNFCeAssinadaTest, QRCodeInsertedInTheTextKeepsTheSignatureAndTheBytes) {
    const std::string assinada = Assinar();
    // Checked before the insertion and fatal, so that a failure of the same check further down
    // points to the filling and not to the signing.
    ASSERT_TRUE(AssinaturaConfere(ArquivoNFeAssinada(pasta_, foundation::TIdentidadeNota("01", "123", "01"))));
    const std::string arquivo = ArquivoNFeAssinada(pasta_, foundation::TIdentidadeNota("01", "123", "01"));
    std::string xml;
    TClassGerarXmlNFCe::InserirQRCodeXML(conexao_, assinada, QRCodeValido(kChaveNota), "01", arquivo, kUrlConsulta,
                                         xml);
    // The expected text is the signed one with just the 9 and 8 characters of the two markers
    // exchanged; an equal result proves that nothing was reformatted. The signature can survive
    // because it covers infNFe, while the markers sit in infNFeSupl beside it. The address goes in
    // unescaped here, so kUrlConsulta must hold no ampersand.
    std::string esperado = assinada;
    esperado.replace(esperado.find("&QR-CODE&"), 9, QRCodeValido(kChaveNota));
    esperado.replace(esperado.find("*URL-QR*"), 8, kUrlConsulta);
    EXPECT_EQ(xml, esperado);
    EXPECT_EQ(ReadFile(arquivo), esperado);
    EXPECT_TRUE(AssinaturaConfere(arquivo));
    EXPECT_TRUE(ui_->Chamadas().empty());
}

TEST_F(GravarNFCeAssinadaTest, ASignedFileThatCannotBeWrittenIsReportedAndTheTextKept) {
    std::filesystem::create_directory(xml_ / "NFE_ASSINADA123_01.XML");  // a folder where the file should go
    std::string xml;
    TClassGerarXmlNFCe::InserirQRCodeXML(conexao_, "<a>&QR-CODE&</a>", "QR", "01",
                                         (xml_ / "NFE_ASSINADA123_01.XML").string(), kUrlConsulta, xml);
    // The filled text reaches the caller even though the file could not be written.
    EXPECT_EQ(xml, "<a>QR</a>");
    const auto chamadas = ui_->Chamadas();
    // Fatal, since the next lines index the first call.
    ASSERT_EQ(chamadas.size(), 1u);
    // rfind with position 0 is a starts-with test; the reason after the prefix is left open.
    EXPECT_EQ(chamadas[0].texto.rfind("Erro ao gravar XML Assinado: ", 0), 0u) << chamadas[0].texto;
    EXPECT_EQ(chamadas[0].tipoMensagem, foundation::ui::TipoMensagem::Erro);
}

TEST_F(GravarNFCeAssinadaTest, AFileWrittenAgainHoldsExactlyTheNewBytes) {
    const std::string arquivo = (xml_ / "NFE_ASSINADA123_01.XML").string();
    // The cases cover creation, a shorter text over a longer one (leftover bytes would show at the
    // end), an empty text, and 70000 bytes in one write.
    const struct {
        const char* antes;  // nullptr: no file yet
        std::string depois;
    } casos[] = {{nullptr, "<a>QR</a>"}, {"<a>um texto bem mais longo que o novo</a>", "<b/>"}, {"x", ""},
                 {"<c/>", std::string(70000, 'z')}};
    for (const auto& c : casos) {
        // Removing a missing file is no error, so the first round passes here too, and the nullptr
        // case really starts without a file.
        std::filesystem::remove(arquivo);
        if (c.antes) WriteFile(arquivo, c.antes);
        EXPECT_EQ(GravarArquivoNFCe(arquivo, c.depois), "");
        EXPECT_EQ(ReadFile(arquivo), c.depois) << (c.antes ? c.antes : "(none)");
    }
}

// A file that cannot be read (missing, or a folder at its path) raises
// instead of reading as an empty note.
TEST_F(GravarNFCeAssinadaTest, ReadingANoteFileGivesItsBytesOrRaises) {
    const std::string arquivo = (xml_ / "XML_NFCE123_01.XML").string();
    // The length is explicit because the text holds a NUL: 15 bytes before it, the NUL itself and
    // 3 after make 19. Without the 19, the string would end at the NUL and the test would lose its
    // point. The \r\n shows that line ends are not translated.
    WriteFile(arquivo, std::string("<NFe>\r\n\xc3\xa7</NFe>\0fim", 19));
    EXPECT_EQ(LerArquivoNFCe(arquivo), std::string("<NFe>\r\n\xc3\xa7</NFe>\0fim", 19));
    const std::string pasta = (xml_ / "UMA_PASTA.XML").string();
    std::filesystem::create_directory(pasta);
    for (const std::string& ilegivel : {pasta, (xml_ / "NAO_EXISTE.XML").string()}) {
        try {
            LerArquivoNFCe(ilegivel);
            // Reached when nothing was thrown; it records the failure and lets the loop try the
            // next path.
            ADD_FAILURE() << ilegivel << " read without an error";
        } catch (const foundation::Erro& e) {
            EXPECT_EQ(std::string(e.what()), "Não foi possível abrir o arquivo " + ilegivel + ".");
        }
    }
}

TEST_F(GravarNFCeAssinadaTest, ANewNoteGetsARowInStatusIWithoutAQRCodeWhenNoAddressIsSet) {
    EXPECT_EQ(Gravar(kChaveNota, "<NFe>assinada</NFe>", false), "");
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_EQ(Coluna("CHAVEACESSO"), kChaveNota);
    EXPECT_EQ(Coluna("NFCEASSINADAXML"), "<NFe>assinada</NFe>");
    EXPECT_EQ(Coluna("TIPOAMBIENTE"), "2");
    EXPECT_EQ(Coluna("QRCODE"), "");
    // Coluna shows SQL NULL as <null>, distinct from the empty QRCODE above. No earlier key
    // existed, so there is none to keep.
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), "<null>");
}

TEST_F(GravarNFCeAssinadaTest, ARegeneratedNoteWithoutRowGetsNoStatus) {
    // Regenerating does not set the status, so a row it has to insert itself is left with NULL
    // there.
    EXPECT_EQ(Gravar(kChaveNota, "<NFe/>", true), "");
    EXPECT_EQ(Coluna("STATUS"), "<null>");
    EXPECT_EQ(Coluna("CHAVEACESSO"), kChaveNota);
}

TEST_F(GravarNFCeAssinadaTest, RegenerationLeavesTheStatusAndKeepsTheFirstKeyEverStored) {
    // Three different keys are needed: with two, keeping the first key and keeping the previous
    // one would look the same.
    const std::string k1 = ChaveComTipoEmissao(kChaveNota, '1');
    const std::string k2 = kChaveNota;
    const std::string k3 = ChaveComTipoEmissao(kChaveNota, '6');
    LinhaExistente("R", k1);
    EXPECT_EQ(Gravar(k2, "<NFe>2</NFe>", true), "");
    EXPECT_EQ(Coluna("STATUS"), "R");
    EXPECT_EQ(Coluna("CHAVEACESSO"), k2);
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), k1);
    EXPECT_EQ(Coluna("NFCEASSINADAXML"), "<NFe>2</NFe>");

    // The second change of key decides it: copying the previous key each time would leave k2 in
    // CHAVEACESSOORIGINAL, but k1 must stay.
    EXPECT_EQ(Gravar(k3, "<NFe>3</NFe>", true), "");
    EXPECT_EQ(Coluna("CHAVEACESSO"), k3);
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), k1);

    // The point of sale generating it again puts it back to "I".
    EXPECT_EQ(Gravar(k2, "<NFe>4</NFe>", false), "");
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), k1);
}

TEST_F(GravarNFCeAssinadaTest, ANoteWhoseCancellationWasRegisteredIsRefusedWithTheFirstReason) {
    struct Caso {
        const char* cStat;
        bool cancelada;
    };
    // The outer cStat is 128 in every round, refused or accepted, so the decision has to come from
    // the cStat inside infEvento.
    const Caso casos[] = {{"135", true}, {"101", true}, {"155", true}, {"573", false}, {"", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cStat);
        // Each round inserts the same company, number and series again, so the row of the round
        // before must go first.
        Executar("DELETE FROM COMPLNFCE");
        const std::string resposta = std::string("<retEnvEvento><cStat>128</cStat><retEvento><infEvento><cStat>") +
                                     caso.cStat + "</cStat></infEvento></retEvento></retEnvEvento>";
        // Status "A": the status check after a write would say the row is missing.
        LinhaExistente("A", kChaveNota, resposta);
        const std::string erro = Gravar(kChaveNota, "<NFe>nova</NFe>", false);
        if (caso.cancelada) {
            EXPECT_EQ(erro, kCancelada);
            // A refusal leaves the row as it was, both the old text and status A.
            EXPECT_EQ(Coluna("NFCEASSINADAXML"), "<antiga/>");
            EXPECT_EQ(Coluna("STATUS"), "A");
        } else {
            EXPECT_EQ(erro, "");
            EXPECT_EQ(Coluna("NFCEASSINADAXML"), "<NFe>nova</NFe>");
            EXPECT_EQ(Coluna("STATUS"), "I");
        }
    }
}

TEST_F(GravarNFCeAssinadaTest, WithoutASignedTextTheQRStepIsSkippedSilently) {
    // The A3 flow: the row is written at once, signing comes with the transmission.
    Executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
             "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')");
    // The address row is now present, so a missing address cannot be the reason for the false
    // result.
    std::string qr = "x", xml = "y";
    EXPECT_FALSE(TClassGerarXmlNFCe::GerarQRCodeNFCe(conexao_, contexto_, "01", "123", "01", kChaveNota, "", "",
                                                     qr, xml));
    EXPECT_EQ(Gravar(kChaveNota, "", false), "");
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_EQ(Coluna("NFCEASSINADAXML"), "");
    EXPECT_EQ(Coluna("QRCODE"), "");
    // The streamed part is evaluated only when the check fails, that is when the list has a first
    // call to show.
    EXPECT_TRUE(ui_->Chamadas().empty()) << ui_->Chamadas().front().texto;
}

}  // namespace
