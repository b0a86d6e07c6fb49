// ctest-label: pos-printing
#include "devices/printers/impressao_direta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "devices/printers/imp_direta_danfe_daruma.h"
#include "foundation/util/errors.h"
#include "impressora_standin_fixture.h"

using namespace devices;

namespace {

using testdevices::Linhas;

TEST(TextoDireto, Operations) {
    // Centring trims the text first and works on a 48-column line, so an empty text stays empty
    // instead of turning into 24 blanks.
    EXPECT_EQ(TTextoDireto::Centralizar(""), "");
    EXPECT_EQ(TTextoDireto::Centralizar("  CHAVE  "), std::string(22, ' ') + "CHAVE");  // 24 - 5 div 2
    // At 48 characters the padding is 24 - 24 = 0; at 49 it is again 24 - 49 div 2 = 0, so a text
    // that is too long passes whole and is not cut.
    EXPECT_EQ(TTextoDireto::Centralizar(std::string(48, 'x')), std::string(48, 'x'));
    EXPECT_EQ(TTextoDireto::Centralizar(std::string(49, 'x')), std::string(49, 'x'));
    // "ação" is 4 characters but 6 bytes in UTF-8: 24 - 4 div 2 gives 22 blanks, where counting
    // bytes would give 21 and shift the line.
    EXPECT_EQ(TTextoDireto::Centralizar("ação"), std::string(22, ' ') + "ação");  // characters, not bytes
    // Right alignment pads on the left up to the width and leaves a wider text uncut, as "12,50"
    // in 3 columns shows. The width counts characters too: "ç" is two bytes yet gets two blanks in
    // 3 columns.
    const std::tuple<const char*, int, const char*> alinhados[] = {
        {"12,50", 8, "   12,50"}, {"12,50", 5, "12,50"}, {"12,50", 3, "12,50"}, {"", 4, ""}, {"ç", 3, "  ç"},
    };
    for (const auto& [texto, largura, esperado] : alinhados)
        EXPECT_EQ(TTextoDireto::AlinharDireita(texto, largura), esperado) << texto << largura;
    EXPECT_EQ(TTextoDireto::Espacos(3), "   ");
    // A negative count gives an empty text, so a width minus a longer text's length needs no check
    // before the call.
    EXPECT_EQ(TTextoDireto::Espacos(-1), "");
    // Both CR LF and a lone LF split an element, and the parts join one flat list in their
    // original order.
    EXPECT_EQ(TTextoDireto::SepararLinhas({"a\r\nb", "c\nd", "e"}), (Linhas{"a", "b", "c", "d", "e"}));
    // The number gets a dot for thousands, a comma for decimals and at least two decimals, so
    // 1234.5 gains a closing zero.
    EXPECT_EQ(TTextoDireto::Quantidade(1234.5), "1.234,50");
    EXPECT_EQ(TTextoDireto::Quantidade(0.125), "0,125");
    EXPECT_EQ(TTextoDireto::Quantidade(0.12345), "0,1235");  // the note's four decimals at most
    // 600 characters in pieces of 255 give 255 + 255 + 90; the last piece holds the remainder and
    // is not filled up.
    const auto pedacos = TTextoDireto::Pedacos(std::string(600, 'a'), 255);
    ASSERT_EQ(pedacos.size(), 3u);
    EXPECT_EQ(pedacos[2].size(), 90u);
}

TEST(TextoDireto, DataTextsLoseWhatActsAsACommand) {
    using namespace std::string_literals;
    // With variasLinhas false a run of breaks and tabs becomes one blank; with true the breaks
    // survive.
    struct Caso {
        std::string texto;
        bool variasLinhas;
        std::string esperado;
    };
    // The s suffix keeps the \0 inside the second text, which a plain literal would end after "A".
    // Control bytes go but printable parameters stay, hence "@", "V" and "p0". In one-line texts a
    // leading break vanishes, a trailing one leaves a blank, and a break after a blank adds no
    // second one. In multi-line texts a lone CR becomes LF.
    const Caso casos[] = {
        {"CAFÉ 500G", false, "CAFÉ 500G"},  // ordinary text unchanged
        {"A\0B\x1B@C\x1DV\x01\x1Bp0\x19\x19\x07\x7F"s, false, "AB@CVp0"},
        {"CONSUMIDOR \rNAO IDENTIFICADO", false, "CONSUMIDOR NAO IDENTIFICADO"},  // the report's memo break
        {"CPF: 1\rJOAO\r\n\tSILVA", false, "CPF: 1 JOAO SILVA"},
        {"\r\nX\n", false, "X "},
        {"L1\r\nL2\nL3\rL4\x1B", true, "L1\r\nL2\nL3\nL4"},
        {"A\xC2\x9B" "B\xC2\xA0", false, "AB\xC2\xA0"},  // the C1 range goes; a no-break space stays
    };
    for (const auto& [texto, variasLinhas, esperado] : casos)
        EXPECT_EQ(TTextoDireto::SemControles(texto, variasLinhas), esperado) << texto;
    // A blank goes in after '<' when a letter, a '/' or the end of the text follows, which stops
    // it from opening a tag. "<5" stays as it is, and in "<<b>>" just the second '<' changes. The
    // end counts because text joined on later could complete a tag.
    const std::pair<const char*, const char*> marcados[] = {
        {"<gui></gui>", "< gui>< /gui>"}, {"<SL>3</SL>", "< SL>3< /SL>"},
        {"A<5 E B>2", "A<5 E B>2"},       {"x<", "x< "},
        {"<<b>>", "<< b>>"},              {"", ""},
    };
    for (const auto& [texto, esperado] : marcados) EXPECT_EQ(TTextoDireto::SemMarcacaoDaruma(texto), esperado);
}

// The journals of the stand-in libraries, with one note's data sets.
class ImpressaoDiretaTest : public testdevices::ImpressoraStandinTest {
protected:
    ImpressaoDiretaTest() : ImpressoraStandinTest("COM2") {
        Instalar("bematech", "libMP2032.so");
        Instalar("cis", "libminiImpressorasCIS.so");
        Instalar("daruma", "libDarumaFrameWork.so");
        dados_.Filial = {{{"RAZAOSOCIAL", "LOJA MODELO LTDA"},
                          {"CNPJ", "11.222.333/0001-81"},
                          {"INSCEST", "111222333444"},
                          {"ENDERECO", "RUA DAS FLORES, 100"},
                          {"CIDADE", "SÃO PAULO - SP"}}};
        // The quantity is text with a decimal comma and no thousands dot, while the printed form
        // is "1.234,50"; the tests thereby cover the reformatting as well.
        dados_.ItensVenda = {{{"Item", "001"},
                              {"Descricao", "CAFÉ 500G"},
                              {"QUANTIDADE", "1234,5"},
                              {"UNIDADE", "UN"},
                              {"VLRUNITARIO", "10,00"},
                              {"VLRTOTAL", "12.345,00"}}};
        // The payment of 0,00 tells the layouts apart: the normal one prints it, the economic one
        // drops it.
        dados_.FormasPagto = {{{"FORMAPAGAMENTO", "Dinheiro"}, {"VALORPAGO", "12.345,00"}},
                              {{"FORMAPAGAMENTO", "Cartao de Credito"}, {"VALORPAGO", "0,00"}}};
        // The amounts agree with each other: 12.345,00 - 0,00 + 5,00 = 12.350,00. With one zero
        // and one non-zero adjustment, a single note shows both the omitted discount and the
        // printed surcharge.
        dados_.InfoNota = {{{"VALORTOTALNOTA", "12.345,00"},
                            {"DESCONTO", "0,00"},
                            {"ACRESCIMO", "5,00"},
                            {"VALORPAGAR", "12.350,00"},
                            {"LINKCONSULTACHAVEACESSO", "www.nfce.fazenda.sp.gov.br"},
                            {"CHAVEACESSO", "3524 0611 2223 3300 0181 6500 1000 0001 2310 0000 1236"},
                            {"NUMNOTA", "123"},
                            {"SERIE", "1"},
                            {"DATAHORAEMISSAO", "01/06/2024 10:00:00"},
                            {"PROTOCOLOAUTORIZACAO", "135240000000001"},
                            {"DataHoraProtocolo", "01/06/2024 10:00:05"},
                            {"CPFCNPJCONSUMIDOR", "CONSUMIDOR NÃO IDENTIFICADO"},
                            {"QRCODE", "https://www.nfce.fazenda.sp.gov.br/qrcode?p=1"},
                            {"VALORAPROXIMPOSTOS", "Tributos aproximados R$ 1,00"},
                            {"MsgInteresseContribuinte", "Obrigado"}}};
    }
    // Counts the lines that contain the part, not its occurrences: the comparison adds 0 or 1, so
    // a line with two hits counts once.
    static size_t Contar(const Linhas& linhas, const std::string& parte) {
        size_t n = 0;
        for (const auto& l : linhas) n += l.find(parte) != std::string::npos;
        return n;
    }

    // GoogleTest builds a new fixture object for each test, so a test may change these data sets
    // without affecting the next one.
    TDadosImpressaoDireta dados_;
};

// Builds the journal line expected for a text that ends its printed line. The break is spelled as
// the journal escapes it, so F("X") is FormataTX(X\x0D\x0A,2,0,0,0,0).
std::string F(const std::string& texto, int tipo = 2, int expandido = 0, int negrito = 0) {
    return "FormataTX(" + texto + "\\x0D\\x0A," + std::to_string(tipo) + ",0,0," + std::to_string(expandido) + "," +
           std::to_string(negrito) + ")";
}
// The same without the break: the next text continues on the same printed line, which is how a
// label and its right-aligned amount end up side by side.
std::string P(const std::string& texto, int tipo = 2, int negrito = 0) {
    return "FormataTX(" + texto + "," + std::to_string(tipo) + ",0,0,0," + std::to_string(negrito) + ")";
}
// Takes the padding from the production function, so the call lists check where a centred text is
// used, while the Operations test checks the padding itself.
std::string C(const std::string& t) { return TTextoDireto::Centralizar(t); }
// A centred text as the journal shows it after the code-page conversion.
std::string Cp1252(std::string t) {
    // "Ã" takes two bytes in UTF-8 and one in code page 1252, which the journal writes as \xC3.
    // Replace after centring: the four characters of the escape would otherwise count towards the
    // width. Just the first occurrence is replaced.
    auto p = t.find("Ã");
    return p == std::string::npos ? t : t.replace(p, 2, "\\xC3");
}
const std::string S = kSeparadorDireto;

TEST_F(ImpressaoDiretaTest, BematechNormalDanfeCallByCall) {
    config_->ModeloImpressora = "MP 4200 TH";
    // These arguments select the consumer's copy, no contingency and no homologation notice.
    EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0));
    // The order matters: the model is set before the port opens, and the cut comes before the port
    // closes. The pieces of one printed line add up to 48 columns: the item line is 24 + 4 + 10 +
    // 10, "VALOR TOTAL R$" is 14 + 25 + 9, and "Cartao de Credito" is 17 + 27 + 4.
    const Linhas esperado = {
        "ConfiguraModeloImpressora(7)", "IniciaPorta(COM2)", "ComandoTX(1D F9 20 00 1B 74 08,7)",
        "ComandoTX(1B 33 0B,3)",
        F("          NFC-E", 2, 1, 1), F("LOJA MODELO LTDA"), F("CNPJ: 11.222.333/0001-81"),
        F("Inscricao Estadual: 111222333444"), F("RUA DAS FLORES, 100"), F("S\\xC3O PAULO - SP"), F(S, 2, 0, 1),
        F("DANFE NFC-e - Documento Auxiliar da Nota Fiscal"), F(C("Eletronica para Consumidor Final")),
        F(C("Nao permite aproveitamento de credito ICMS"), 2, 0, 1), F(S, 2, 0, 1),
        F("Item Cod. Descricao Qtde Un. Vl. Unit. Vl. Total"),
        // items
        F(S, 2, 0, 1), P("001 - ", 1), F("CAF\\xC9 500G", 1), P(std::string(16, ' ') + "1.234,50"), P("  UN"),
        P("     10,00"), F(" 12.345,00"), F(S, 2, 0, 1),
        // totals: the surcharge of 5,00 is printed, no discount
        P("VALOR TOTAL R$"), F(std::string(25, ' ') + "12.345,00"), P("VALOR ACRESCIMO R$"),
        F(std::string(26, ' ') + "5,00"), P("VALOR A PAGAR R$"), F(std::string(23, ' ') + "12.350,00"),
        // payments
        P("FORMA DE PAGAMENTO"), F(std::string(15, ' ') + "VALOR PAGO (R$)"), P("Dinheiro"),
        F(std::string(31, ' ') + "12.345,00"), P("Cartao de Credito"), F(std::string(27, ' ') + "0,00"),
        F(S, 2, 0, 1),
        // footer
        F(C("Consulte pela chave de acesso em:")), F(C("www.nfce.fazenda.sp.gov.br"), 1), F(C("CHAVE DE ACESSO")),
        F(C("3524 0611 2223 3300 0181 6500 1000 0001 2310 0000 1236"), 1), F(C("CONSUMIDOR")),
        F(Cp1252(C("CONSUMIDOR NÃO IDENTIFICADO")), 1), F(S, 2, 0, 1), P("No: 123"), P("  Serie: 1"),
        F("Emissao: 01/06/2024 10:00:00"), F(S), F(C("Via Consumidor")), F(S),
        F(C("Protocolo de Autorizacao: 135240000000001")), F(C("01/06/2024 10:00:05")), F(S),
        F(C("Consulta via leitor de QR Code")), "ConfiguraCodigoBarras(100,2,2,0,150)",
        "ImprimeCodigoQRCODE(1,5,0,10,1,https://www.nfce.fazenda.sp.gov.br/qrcode?p=1)", F(S),
        F("Tributos aproximados R$ 1,00", 1), F("Obrigado"), "AcionaGuilhotina(0)", "FechaPorta()",
    };
    auto chamadas = Chamadas();
    // This must be an ASSERT, because the loop indexes both lists by the same i and a shorter
    // journal would be read past its end.
    ASSERT_EQ(chamadas.size(), esperado.size());
    for (size_t i = 0; i < esperado.size(); ++i) EXPECT_EQ(chamadas[i], esperado[i]) << i;
}

TEST_F(ImpressaoDiretaTest, EconomicLayoutsOfEachFamily) {
    config_->LayoutEconomico = true;
    struct Caso {
        const char* modelo;
        bool contingencia;
    };
    // Contingency is varied on Bematech alone; CIS and Daruma stand for one value each, and the
    // checks below derive their expectation from the case.
    for (auto [modelo, contingencia] : {Caso{"MP 4200 TH", false}, Caso{"MP 4200 TH", true},
                                        Caso{"CIS PR1800", false}, Caso{"DARUMA DR800", true}}) {
        Reiniciar();
        config_->ModeloImpressora = modelo;
        // The third argument, 1, brings the homologation notice expected below; the call-by-call
        // test passes 0 and has no such line in its list.
        EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirDanfeDireto(true, contingencia, 1)) << modelo;
        auto chamadas = Chamadas();
        // The calls are joined into one text because these checks ask whether a phrase was printed
        // at all, whatever the call or family.
        std::string tudo;
        for (const auto& c : chamadas) tudo += c + "\n";
        // No logo title, the short header; a payment of 0 is left out.
        EXPECT_EQ(tudo.find("NFC-E"), std::string::npos) << modelo;
        EXPECT_NE(tudo.find("Docto. Auxiliar da N.Fiscal de Consumidor Elet."), std::string::npos) << modelo;
        EXPECT_EQ(tudo.find("Cartao de Credito"), std::string::npos) << modelo;
        EXPECT_NE(tudo.find("EMITIDA EM AMBIENTE DE HOMOLOGACAO-SEM VALOR FISCAL"), std::string::npos) << modelo;
        // The copy notice only for a contingency note.
        EXPECT_EQ(tudo.find("Via Estabelecimento") != std::string::npos, contingencia) << modelo;
        // Comparing two booleans covers both directions: the phrase must be there in contingency
        // and must be absent otherwise.
        EXPECT_EQ(tudo.find("Pendente de autorizacao") != std::string::npos, contingencia) << modelo;
        // The surcharge of 5,00 only on Bematech.
        EXPECT_EQ(tudo.find("VALOR ACRESCIMO") != std::string::npos, std::string(modelo).rfind("MP", 0) == 0)
            << modelo;
    }
}

TEST_F(ImpressaoDiretaTest, CisDanfeDifferences) {
    // The QR module size and the guillotine setting depend on the CIS model: 8 and 10 for the
    // PR1800, 5 and 40 for the PR2000.
    for (auto [modelo, modulo, corte] : {std::tuple{"CIS PR1800", 8, 10}, std::tuple{"CIS PR2000", 5, 40}}) {
        Reiniciar();
        config_->ModeloImpressora = modelo;
        EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0));
        auto chamadas = Chamadas();
        // Three set-up calls come first, so the title is at index 3. It has five blanks before it,
        // against ten on Bematech.
        EXPECT_EQ(chamadas[3], "CIS_FormataTX(     NFC-E\\x0D\\x0A,2,0,0,1,1)");
        EXPECT_EQ(Contar(chamadas, "CIS_ConfiguraCodigoBarras(100,2,0,0,100)"), 1u);
        EXPECT_EQ(Contar(chamadas, "CIS_ImprimeCodigoBarrasQRCODE(1," + std::to_string(modulo) + ",0,10,1,https://"), 1u);
        EXPECT_EQ(Contar(chamadas, "CIS_FormataTX(Obrigado\\x0D\\x0A,1,"), 1u);  // message of interest condensed
        const Linhas fim = {"CIS_ConfigurarGuilhotina(1," + std::to_string(corte) + ")", "CIS_AcionaGuilhotina(0)",
                            "CIS_FechaPorta()"};
        // Comparing the last three calls as a list also fixes their order: guillotine set-up, cut,
        // port closed.
        EXPECT_EQ(Linhas(chamadas.end() - 3, chamadas.end()), fim) << modelo;
    }
}

// An empty QR code drops the call that prints it but keeps the barcode set-up before it, and the
// note still counts as printed.
TEST_F(ImpressaoDiretaTest, EmptyQrCodeStillSetsUpTheBarcode) {
    dados_.InfoNota[0].Definir("QRCODE", "");
    for (const char* modelo : {"MP 4200 TH", "CIS PR1800"}) {
        Reiniciar();
        config_->ModeloImpressora = modelo;
        EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0));
        auto chamadas = Chamadas();
        // The part is also the tail of the CIS_ name, so one pattern serves both families.
        // "QRCODE(" below works alike and misses the caption "QR Code", as case matters.
        EXPECT_EQ(Contar(chamadas, "ConfiguraCodigoBarras("), 1u) << modelo;
        EXPECT_EQ(Contar(chamadas, "QRCODE("), 0u) << modelo;
    }
}

TEST_F(ImpressaoDiretaTest, PortThatDoesNotOpenPrintsNothingAndAnswersFalse) {
    // Pairs a model with the library function whose answer decides whether its port is open.
    const std::pair<const char*, const char*> casos[] = {
        {"MP 4200 TH", "IniciaPorta"},
        {"CIS PR1800", "CIS_IniciaPorta"},
        {"DARUMA DR800", "regPortaComunicacao_DUAL_DarumaFramework"},  // not a printed note
    };
    for (const auto& [modelo, abertura] : casos) {
        Reiniciar();
        config_->ModeloImpressora = modelo;
        // The opening call answers 0, which the driver must take as failure; it has to be set
        // before printing starts.
        Retorno(abertura, 0);
        EXPECT_FALSE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0)) << modelo;
        auto chamadas = Chamadas();
        // "FormataTX" also matches CIS_FormataTX, and the check after it covers Daruma's text
        // call, so the two together hold for the three families.
        EXPECT_EQ(Contar(chamadas, "FormataTX"), 0u) << modelo;
        EXPECT_EQ(Contar(chamadas, "iImprimirTexto"), 0u) << modelo;
    }
    // A model of no known family answers false without a single library call. The loop has already
    // read the journal, and reading empties it, so anything found here would come from these two
    // attempts.
    config_->ModeloImpressora = "EPSON TM-T20";
    EXPECT_FALSE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0));
    EXPECT_FALSE(TImpressaoDireta(dados_).ImprimirComprovanteDireto());
    EXPECT_TRUE(Chamadas().empty());
}

// Sixty items make the text long enough to fill two pieces of 2000 bytes and leave a shorter
// third.
TEST_F(ImpressaoDiretaTest, DarumaDanfeTextIsSentInPiecesOf2000) {
    config_->ModeloImpressora = "DARUMA DR800";
    dados_.ItensVenda.assign(60, dados_.ItensVenda[0]);
    EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0));
    auto chamadas = Chamadas();
    std::vector<size_t> tamanhos;
    for (const auto& c : chamadas) {
        if (c.rfind("iImprimirTexto_DUAL_DarumaFramework(", 0) != 0) continue;
        // Count the bytes sent: a \xHH stands for one.
        std::string corpo = c.substr(36, c.size() - 36 - 3);
        size_t bytes = 0;
        // An escape has four characters: the body skips three and the loop's step the fourth,
        // while bytes grows by one. A backslash in the text is itself journalled as \x5C, so every
        // backslash here begins an escape.
        for (size_t i = 0; i < corpo.size(); ++i, ++bytes)
            if (corpo[i] == '\\') i += 3;
        tamanhos.push_back(bytes);
    }
    // Guards the indexes below. The limit counts bytes sent, not journal characters, and the
    // remainder forms a piece of its own.
    ASSERT_GE(tamanhos.size(), 4u);
    EXPECT_EQ(tamanhos[0], 2000u);
    EXPECT_EQ(tamanhos[1], 2000u);
    EXPECT_LT(tamanhos[2], 2000u);
    // The ",0)" right after the caption shows that the text call ends there.
    EXPECT_EQ(Contar(chamadas, "<ce>Consulta via leitor de QR Code</ce>,0)"), 1u);
    EXPECT_EQ(Contar(chamadas, "<lmodulo>3</lmodulo>"), 1u);
    // The cut goes out last and in a call of its own, apart from the pieces of text.
    EXPECT_EQ(chamadas.back(), "iImprimirTexto_DUAL_DarumaFramework(<gui></gui>,0)");
}

TEST_F(ImpressaoDiretaTest, TefReceiptInPiecesOf255) {
    dados_.TEF = {{{"COMPROVANTE", std::string(600, 'x')}}};
    for (const char* modelo : {"MP 4200 TH", "CIS PR2000"}) {
        Reiniciar();
        config_->ModeloImpressora = modelo;
        EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirComprovanteDireto()) << modelo;
        auto chamadas = Chamadas();
        // The parenthesis before and the comma after fix the exact length: 256 characters in one
        // call would not match. 600 gives two pieces of 255 and one of 90.
        EXPECT_EQ(Contar(chamadas, "(" + std::string(255, 'x') + ",2,"), 2u) << modelo;
        EXPECT_EQ(Contar(chamadas, "(" + std::string(90, 'x') + ",2,"), 1u) << modelo;
    }
    auto chamadas = Linhas{};
    Reiniciar();
    config_->ModeloImpressora = "MP 4200 TH";
    // Now the text call answers 0, so the receipt must fail: no cut is made, yet the port is still
    // closed as the last call.
    Retorno("FormataTX", 0);
    EXPECT_FALSE(TImpressaoDireta(dados_).ImprimirComprovanteDireto());
    chamadas = Chamadas();
    EXPECT_EQ(Contar(chamadas, "AcionaGuilhotina"), 0u);
    EXPECT_EQ(chamadas.back(), "FechaPorta()");
    dados_.TEF.clear();
    EXPECT_FALSE(TImpressaoDireta(dados_).ImprimirComprovanteDireto());
}

// A receipt the printer refused any piece of was not printed: the answer is
// false whichever piece it was, on both families.
TEST_F(ImpressaoDiretaTest, TefReceiptWithARefusedPieceIsNotPrinted) {
    // Each piece of 255, 255 and 90 characters has its own letter, so refusing texts that begin
    // with "a", "b" or "c" picks the first, middle or last piece.
    dados_.TEF = {{{"COMPROVANTE", std::string(255, 'a') + std::string(255, 'b') + std::string(90, 'c')}}};
    for (const char* modelo : {"MP 4200 TH", "CIS PR2000"}) {
        for (const char* recusada : {"a", "b", "c"}) {
            Reiniciar();
            config_->ModeloImpressora = modelo;
            RecusarTexto(recusada);
            // The refusal of an early piece must survive the success of later ones; an answer
            // taken from the last piece alone would be true for "a" and "b".
            EXPECT_FALSE(TImpressaoDireta(dados_).ImprimirComprovanteDireto()) << modelo << " " << recusada;
            const auto chamadas = Chamadas();
            EXPECT_EQ(Contar(chamadas, "AcionaGuilhotina"), 0u) << modelo << " " << recusada;
        }
    }
}

// The economic header's CNPJ and I.E. share one line of the printer's 48
// columns, the I.E. flush right, whichever way the CNPJ is written.
TEST_F(ImpressaoDiretaTest, EconomicHeaderFitsThePrintersWidth) {
    config_->LayoutEconomico = true;
    for (const char* cnpj : {"11222333000181", "11.222.333/0001-81"}) {
        for (const char* modelo : {"MP 4200 TH", "CIS PR1800"}) {
            Reiniciar();
            config_->ModeloImpressora = modelo;
            dados_.Filial[0].Definir("CNPJ", cnpj);
            EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0));
            const auto chamadas = Chamadas();
            // The text of each FormataTX call, in order.
            std::vector<std::string> textos;
            for (const auto& c : chamadas) {
                // Searching inside the line instead of at its start finds CIS_FormataTX as well;
                // 10 is the length of "FormataTX(".
                const auto abre = c.find("FormataTX(");
                if (abre == std::string::npos) continue;
                const std::string resto = c.substr(abre + 10);
                // The text is cut at its first comma, so an address such as "RUA DAS FLORES, 100"
                // comes out short. The CNPJ and I.E. texts hold no comma and stay whole.
                textos.push_back(resto.substr(0, resto.find(',')));
            }
            const auto cnpjTexto = std::find(textos.begin(), textos.end(), std::string("CNPJ: ") + cnpj);
            ASSERT_NE(cnpjTexto, textos.end()) << modelo << " " << cnpj;
            // The I.E. is expected in the very next text call, so there must be one before it is
            // read.
            ASSERT_NE(cnpjTexto + 1, textos.end());
            const std::string linha = *cnpjTexto + *(cnpjTexto + 1);
            // The gap absorbs the two spellings: 48 - 6 - 14 - 18 = 10 blanks for the bare digits
            // and 48 - 6 - 18 - 18 = 6 for the punctuated form.
            EXPECT_EQ(linha, std::string("CNPJ: ") + cnpj +
                                 std::string(48 - 6 - std::strlen(cnpj) - 18, ' ') + "I.E.: 111222333444\\x0D\\x0A")
                << modelo;
        }
    }
}

// Quantities print with two decimals at least and every further decimal the
// note's value holds (a weighed 0,345 kg), on every family and document.
TEST_F(ImpressaoDiretaTest, QuantitiesKeepTheirDecimals) {
    // The three items cover a whole quantity, one with three decimals and one above a thousand.
    dados_.ItensVenda = {{{"Item", "001"},
                          {"Descricao", "GASOLINA"},
                          {"QUANTIDADE", "10,00"},
                          {"UNIDADE", "L"},
                          {"VLRUNITARIO", "5,899"},
                          {"VLRTOTAL", "58,99"}},
                         {{"Item", "002"},
                          {"Descricao", "QUEIJO"},
                          {"QUANTIDADE", "0,345"},
                          {"UNIDADE", "KG"},
                          {"VLRUNITARIO", "24,90"},
                          {"VLRTOTAL", "8,59"}},
                         {{"Item", "003"},
                          {"Descricao", "CAFE"},
                          {"QUANTIDADE", "1234,5"},
                          {"UNIDADE", "UN"},
                          {"VLRUNITARIO", "10,00"},
                          {"VLRTOTAL", "12.345,00"}}};
    EXPECT_EQ(TTextoDireto::Quantidade(0.345), "0,345");
    EXPECT_EQ(TTextoDireto::Quantidade(10), "10,00");
    EXPECT_EQ(TTextoDireto::Quantidade(1234.5), "1.234,50");
    EXPECT_EQ(TTextoDireto::Quantidade(2.1234), "2,1234");
    for (const char* modelo : {"MP 4200 TH", "CIS PR1800", "DARUMA DR800"}) {
        for (bool troca : {false, true}) {
            Reiniciar();
            config_->ModeloImpressora = modelo;
            // A null list of lines makes the exchange document print the sale's items. It gives no
            // answer to check; a failure to open the port arrives as an exception.
            if (troca) TImpressaoDireta(dados_).ImprimirDocumentoTrocaDireto("01/06/2024", "123", nullptr, "", "1");
            else EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0)) << modelo;
            std::string tudo;
            for (const auto& c : Chamadas()) tudo += c + "\n";
            // The quantity column is 24 wide on the note and 9 on the exchange document, so
            // "10,00" is looked for with 19 or 4 blanks before it.
            const int largura = troca ? 9 : 24;
            for (const char* q : {"10,00", "0,345", "1.234,50"})
                EXPECT_NE(tudo.find(TTextoDireto::AlinharDireita(q, largura)), std::string::npos)
                    << modelo << (troca ? " troca " : " danfe ") << q << "\n" << tudo;
        }
    }
}

TEST_F(ImpressaoDiretaTest, DarumaReceiptAndExchangeDocument) {
    config_->ModeloImpressora = "DARUMA DR800";
    dados_.TEF = {{{"COMPROVANTE", "VIA CLIENTE"}}};
    EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirComprovanteDireto());
    auto chamadas = Chamadas();
    EXPECT_EQ(Contar(chamadas, "iImprimirTexto_DUAL_DarumaFramework(VIA CLIENTE<sl>2</sl>,0)"), 1u);
    // A refused receipt is not reported as printed.
    Retorno("iImprimirTexto_DUAL_DarumaFramework", 0);
    EXPECT_FALSE(TImpressaoDireta(dados_).ImprimirComprovanteDireto());
    // Reading the journal empties it, so the calls of the refused receipt do not mix with those
    // that follow.
    Chamadas();

    Reiniciar();
    // Sets the text call back to success, since it was made to answer 0 above.
    Retorno("iImprimirTexto_DUAL_DarumaFramework", 1);
    // Lines handed in replace the sale's items. One element may hold several lines, and each comes
    // out ended by CR LF before the separator and the line skip.
    const Linhas linhas = {"TROCA\r\nITEM 1"};
    TImpressaoDireta(dados_).ImprimirDocumentoTrocaDireto("", "", &linhas, "", "");
    chamadas = Chamadas();
    EXPECT_EQ(Contar(chamadas, "(TROCA\\x0D\\x0AITEM 1\\x0D\\x0A<tc>-</tc><sl>2</sl>,0)"), 1u);

    Reiniciar();
    Retorno("regPortaComunicacao_DUAL_DarumaFramework", 0);
    try {
        // Unlike the note and the receipt, which answer false, the exchange document throws when
        // the port does not open. ADD_FAILURE is reached when nothing was thrown.
        TImpressaoDireta(dados_).ImprimirDocumentoTrocaDireto("01/06/2024", "123", nullptr, "Troca em 30 dias", "1");
        ADD_FAILURE();
    } catch (const foundation::Erro& e) {
        // The message names the configured model and port, so it changes with either.
        EXPECT_EQ(std::string(e.what()),
                  "Não foi possível comunicar com a impressora DARUMA DR800 na porta COM2.\r\nVerifique se a "
                  "impressora está ligada e devidamente configurada.");
    }
}

TEST_F(ImpressaoDiretaTest, BematechExchangeDocument) {
    config_->ModeloImpressora = "MP 4200 TH";
    TImpressaoDireta(dados_).ImprimirDocumentoTrocaDireto("01/06/2024", "123", nullptr, "Troca em 30 dias", "1");
    auto chamadas = Chamadas();
    EXPECT_EQ(Contar(chamadas, F(C("DOCUMENTO DE TROCA"))), 1u);
    EXPECT_EQ(Contar(chamadas, F("DATA DA VENDA: 01/06/2024", 2, 0, 1)), 1u);
    // The number is sent in bold without a break, so the next text continues on its line.
    EXPECT_EQ(Contar(chamadas, P("DOCUMENTO FISCAL: 123", 2, 1)), 1u);
    // The unit ends at column 37 + 2 = 39, and the quantity's 9 columns complete the 48.
    EXPECT_EQ(Contar(chamadas, P(std::string(37, ' ') + "UN")), 1u);
    EXPECT_EQ(Contar(chamadas, P(" 1.234,50")), 1u);
    EXPECT_EQ(Linhas(chamadas.end() - 2, chamadas.end()), (Linhas{"AcionaGuilhotina(0)", "FechaPorta()"}));
    // Without items nothing is printed.
    dados_.ItensVenda.clear();
    // The journal was read above, so an empty one proves that not even the port was opened.
    TImpressaoDireta(dados_).ImprimirDocumentoTrocaDireto("01/06/2024", "123", nullptr, "x", "1");
    EXPECT_TRUE(Chamadas().empty());
}

TEST_F(ImpressaoDiretaTest, TextsOutsideTheCodePageAreReplaced) {
    config_->ModeloImpressora = "MP 4200 TH";
    // Á and € exist in code page 1252, as C1 and 80, while the check mark does not and becomes
    // "?". One unknown character thus costs neither the rest of the text nor the print.
    dados_.ItensVenda[0].Definir("Descricao", "CHÁ € ✓");
    EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0));
    EXPECT_EQ(Contar(Chamadas(), "FormataTX(CH\\xC1 \\x80 ?\\x0D\\x0A,1,"), 1u);
}

}  // namespace

// Texts from the note, the database and the TEF that carry printer commands:
// ESC @ (reset), GS V (cut), ESC p (drawer), BEL, a DEL, line breaks and a tab
// in a one-line text, and Daruma tags. On every family the library gets them
// as plain text, while the layout's own commands still reach it.
TEST_F(ImpressaoDiretaTest, TextsFromTheDataReachNoLibraryAsCommands) {
    // "\x7F" "FIM": a hex escape would swallow the F's.
    const std::string hostil = "\x1B@\x1DV1\x1Bp0\x19\x07<gui></gui><sl>9</sl>\xC3\x89\r\n\t\x7F" "FIM";
    // The pointer to member lets one loop fill and check fields of different data sets; marca
    // begins the text, so a match can be traced to its field.
    struct Campo {
        TTabelaDados TDadosImpressaoDireta::*tabela;
        const char* nome;
        const char* marca;
        bool variasLinhas;  // keeps its line breaks
    };
    const Campo campos[] = {
        {&TDadosImpressaoDireta::ItensVenda, "Descricao", "ITEM", false},
        {&TDadosImpressaoDireta::Filial, "RAZAOSOCIAL", "RAZAO", false},
        {&TDadosImpressaoDireta::Filial, "ENDERECO", "ENDERECO", false},
        {&TDadosImpressaoDireta::Filial, "CIDADE", "CIDADE", false},
        {&TDadosImpressaoDireta::InfoNota, "CPFCNPJCONSUMIDOR", "CONSUMIDOR", false},
        {&TDadosImpressaoDireta::FormasPagto, "FORMAPAGAMENTO", "PAGAMENTO", false},
        {&TDadosImpressaoDireta::InfoNota, "ENDERECOENTREGA", "ENTREGA", false},
        {&TDadosImpressaoDireta::InfoNota, "MsgInteresseContribuinte", "MENSAGEM", true},
        {&TDadosImpressaoDireta::TEF, "COMPROVANTE", "COMPROVANTE", true},
    };
    // The fixture has no TEF data, so one empty row is added; without it the [0] in the next line
    // would have no row to write to.
    dados_.TEF = {TLinhaDados{}};
    for (const auto& c : campos) (dados_.*c.tabela)[0].Definir(c.nome, c.marca + hostil);
    const Linhas troca = {"TROCA" + hostil};

    // comandosDoLayout lists what must still reach the library, so that cleaning the data does not
    // also strip the layout's own commands.
    struct Familia {
        const char* modelo;
        bool daruma;
        std::vector<std::string> comandosDoLayout;
    };
    const Familia familias[] = {
        {"MP 4200 TH", false, {"ComandoTX(1D F9 20 00 1B 74 08,7)", "AcionaGuilhotina(0)", ",2,0,0,1,1)"}},
        {"CIS PR2000", false, {"CIS_ComandoTX(1B 33 0B,3)", "CIS_AcionaGuilhotina(0)", ",2,0,0,1,1)"}},
        {"DARUMA DR800", true, {"<ce>CHAVE DE ACESSO</ce>", "<c>ITEM", "<sl>3</sl>", "(<gui></gui>,0)"}},
    };
    for (const auto& f : familias) {
        Reiniciar();
        config_->ModeloImpressora = f.modelo;
        // The three documents share one journal, because no single one of them prints all the
        // fields.
        EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirDanfeDireto(false, false, 0)) << f.modelo;
        EXPECT_TRUE(TImpressaoDireta(dados_).ImprimirComprovanteDireto()) << f.modelo;
        TImpressaoDireta(dados_).ImprimirDocumentoTrocaDireto("01/06/2024", "123", &troca, "", "1");
        std::string tudo;
        for (const auto& l : Chamadas()) tudo += l + "\n";

        // What is left of the commands reads as text; on Daruma a tag loses its meaning by a blank after '<'.
        const std::string marcacao = f.daruma ? "< gui>< /gui>< sl>9< /sl>" : "<gui></gui><sl>9</sl>";
        for (const auto& c : campos) {
            // Traced: ESC, GS, 19, BEL and DEL vanish, leaving "@V1p0"; É becomes the one byte C9.
            // CR LF and the tab shrink to one blank in a one-line field, while a multi-line field
            // keeps CR LF and turns the tab into a blank.
            const std::string esperado = std::string(c.marca) + "@V1p0" + marcacao + "\\xC9" +
                                         (c.variasLinhas ? "\\x0D\\x0A FIM" : " FIM");
            EXPECT_NE(tudo.find(esperado), std::string::npos) << f.modelo << " " << c.nome << ": " << esperado;
        }
        EXPECT_NE(tudo.find("TROCA@V1p0" + marcacao + "\\xC9"), std::string::npos) << f.modelo;
        // CR and LF are not listed, since the layout ends its lines with them. Its raw commands do
        // not match either: the journal writes those buffers as plain hex such as "1B 33 0B",
        // without \x.
        for (const char* controle : {"\\x1B", "\\x1D", "\\x19", "\\x07", "\\x09", "\\x7F"})
            EXPECT_EQ(tudo.find(controle), std::string::npos) << f.modelo << " " << controle;
        if (f.daruma) {
            // Only the layout's own cuts (DANFE, receipt, exchange document) and line skips.
            EXPECT_EQ(Contar(Linhas{tudo}, "<sl>9"), 0u);
            size_t cortes = 0;
            // Stepping p past the match moves the search on; a defused "< gui>" does not count.
            for (size_t p = 0; (p = tudo.find("<gui>", p)) != std::string::npos; ++p) ++cortes;
            EXPECT_EQ(cortes, 3u);
        }
        for (const auto& comando : f.comandosDoLayout)
            EXPECT_NE(tudo.find(comando), std::string::npos) << f.modelo << " " << comando;
    }
}
