// ctest-label: generation
// ctest-needs: firebird
#include "emission/xml/nfce/qrcode_nfce.h"

#include <gtest/gtest.h>

#include "foundation/database/sql_connection.h"
#include "foundation/pdv/controle_nfce.h"
#include "foundation/ui/recording_user_interface.h"
#include "support/test_database.h"

using emission::DadosQRCode;
using emission::TQRCodeNFCe;

namespace {

// The worked example of the national QR-code manual (version 2).
const std::string kCSC = "SEU-CODIGO-CSC-CONTRIBUINTE-36-CARACTERES";
// The two keys differ in one digit, the 35th, which holds tpEmis: 1 in the online key, 9 in the
// offline one. That digit alone decides which version 2 form is expected below.
const std::string kChaveOnline = "28170800156225000131650110000151341562040824";
const std::string kChaveOffline = "28170800156225000131650110000151349562040824";
// The QR code carries the hex of these base64 characters, not of the bytes they encode: "yzGY"
// becomes 797a4759.
const std::string kDigest = "yzGYhUx1/XYYzksWB+fPR3Qc50c=";
// The address already ends in "?", so parameters are appended directly and the tests can cut them
// off again by its length.
const std::string kUrl = "http://www.sefaz.exemplo.gov.br/nfce/qrcode?";

// A signed note cut down to what the QR code reads; the item carries its
// own vICMS and a CNPJ outside dest, which must not be taken.
std::string NotaAssinada(const std::string& dest) {
    // Order matters here: the item's vICMS of 1.11 comes before the total's 2.22, so a reader that
    // stopped at the first match would give the wrong tax. The emit CNPJ likewise precedes dest.
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe Id="NFe1" versao="4.00">)"
           R"(<ide><tpAmb>1</tpAmb><dhEmi>2017-08-02T10:15:00-03:00</dhEmi></ide>)"
           R"(<emit><CNPJ>00156225000131</CNPJ></emit>)" +
           dest +
           R"(<det nItem="1"><imposto><ICMS><ICMS00><vICMS>1.11</vICMS></ICMS00></ICMS></imposto></det>)"
           R"(<total><ICMSTot><vICMS>2.22</vICMS><vNF>60.90</vNF></ICMSTot></total></infNFe>)"
           R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><Reference>)"
           R"(<DigestValue>)" +
           kDigest +
           R"(</DigestValue></Reference></SignedInfo></Signature></NFe>)";
}

// The hashed text is the parameter list without the address, without "p=" and without a closing
// bar. The CSC is a separate argument because it enters the hash but never appears in the expected
// URLs.
TEST(QRCodeNFCe, HashOfTheManualsVectorsInUpperCase) {
    EXPECT_EQ(TQRCodeNFCe::HashQRCode(kChaveOnline + "|2|1|1", kCSC), "DC6AE2C2B9A992BE59679AC365E29922DE6B7511");
    EXPECT_EQ(TQRCodeNFCe::HashQRCode(kChaveOffline +
                                          "|2|1|02|60.90|797a4759685578312f5859597a6b7357422b6650523351633530633d|1",
                                      kCSC),
              "4615A93BB0D7C4E780F8D30EE77EDD5BA55C7D66");
}

// TextoParaHex gives capitals unless its second argument is true; SHA1Hex gives small letters,
// unlike HashQRCode. The two-byte string is built with an explicit length so that its zero byte
// survives, and 0xFF checks that a high byte yields two digits and is not sign-extended.
TEST(QRCodeNFCe, HexAndSha1Helpers) {
    EXPECT_EQ(TQRCodeNFCe::TextoParaHex("abc"), "616263");
    EXPECT_EQ(TQRCodeNFCe::TextoParaHex(":"), "3A");
    EXPECT_EQ(TQRCodeNFCe::TextoParaHex(":", true), "3a");
    EXPECT_EQ(TQRCodeNFCe::TextoParaHex(std::string("\xff\x00", 2)), "FF00");
    EXPECT_EQ(TQRCodeNFCe::SHA1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(TQRCodeNFCe::SHA1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(QRCodeNFCe, ReadsTheLastMatchAndTheConsumerOnlyUnderDest) {
    const DadosQRCode cnpj = TQRCodeNFCe::LerDadosQRCode(NotaAssinada("<dest><CNPJ>11222333000181</CNPJ></dest>"));
    EXPECT_EQ(cnpj.documentoConsumidor, "11222333000181");
    EXPECT_EQ(cnpj.vICMS, "2.22");  // the total's, after the items
    EXPECT_EQ(cnpj.vNF, "60.90");
    EXPECT_EQ(cnpj.tpAmb, "1");
    EXPECT_EQ(cnpj.dhEmi, "2017-08-02T10:15:00-03:00");
    EXPECT_EQ(cnpj.digestValue, kDigest);
    EXPECT_EQ(TQRCodeNFCe::LerDadosQRCode(NotaAssinada("<dest><CPF>12345678909</CPF></dest>")).documentoConsumidor,
              "12345678909");
    // Without dest the result must be empty, even though the note still holds the issuer's CNPJ.
    EXPECT_EQ(TQRCodeNFCe::LerDadosQRCode(NotaAssinada("")).documentoConsumidor, "");
}

// The note is read in one walk for all its values: each must be what the
// search by name gives, also where a name repeats at several depths, a
// match holds the name again, or the last match is empty.
TEST(QRCodeNFCe, OneWalkGivesWhatTheSearchByNameGives) {
    // The second note has an empty CPF beside a filled CNPJ, which makes the reader fall back on
    // the CNPJ. The later ones are not valid notes; they only need to be well-formed XML, and they
    // mix nesting, CDATA and empty elements.
    const std::string documentos[] = {
        NotaAssinada("<dest><CNPJ>11222333000181</CNPJ></dest>"),
        NotaAssinada("<dest><CPF></CPF><CNPJ>11222333000181</CNPJ></dest>"),
        NotaAssinada("<dest><CPF>12345678909</CPF></dest><dest><CPF/></dest>"),
        "<NFe><a><vNF>1</vNF><b><vNF>2</vNF></b><vNF></vNF></a><vNF><vNF>3</vNF></vNF>"
        "<c><tpAmb>2</tpAmb></c><tpAmb/><d><dest><x><CPF>9</CPF></x><CPF>8</CPF></dest></d>"
        "<vICMS>1<x/></vICMS><e><vICMS><![CDATA[4.50]]></vICMS></e><dhEmi>x</dhEmi><f><dhEmi/></f></NFe>",
        "<NFe><DigestValue>a</DigestValue><g><h><DigestValue>b</DigestValue></h><DigestValue/></g></NFe>",
    };
    for (const std::string& xml : documentos) {
        SCOPED_TRACE(xml);
        pugi::xml_document documento;
        ASSERT_TRUE(documento.load_string(xml.c_str()));
        const DadosQRCode dados = TQRCodeNFCe::LerDadosQRCode(xml);
        // An empty pai leaves the search unrestricted; CPF and CNPJ are searched with "dest" so
        // that the issuer's number cannot match.
        const auto busca = [&](const char* nome, const char* pai = "") {
            return TQRCodeNFCe::BuscarValorXML(documento, nome, pai);
        };
        EXPECT_EQ(dados.dhEmi, busca("dhEmi"));
        EXPECT_EQ(dados.tpAmb, busca("tpAmb"));
        EXPECT_EQ(dados.vICMS, busca("vICMS"));
        EXPECT_EQ(dados.vNF, busca("vNF"));
        EXPECT_EQ(dados.digestValue, busca("DigestValue"));
        const std::string cpf = busca("CPF", "dest");
        EXPECT_EQ(dados.documentoConsumidor, cpf.empty() ? busca("CNPJ", "dest") : cpf);
    }
}

// Online and offline version 2, and the older form, built from the note.
struct CasoQR {
    const char* nome;
    std::string versao;
    std::string chave;
    std::string dest;
    std::string idToken;
    std::string esperado;  // without the hash
};

// Each case is compared in two parts: the text before the hash against a literal, then the hash
// against HashQRCode of that same text. The hash function itself is pinned by the manual's vectors
// above.
TEST(QRCodeNFCe, BuildsEachFormFromTheSignedNote) {
    // The older form writes its hex in capitals, whereas the offline version 2 cases expect the
    // digest in small letters. As the hash covers this text, a change of case would change the
    // hash as well.
    const std::string dhEmiHex = "323031372D30382D30325431303A31353A30302D30333A3030";
    const std::string digestHex = "797A4759685578312F5859597A6B7357422B6650523351633530633D";
    // Version 2 writes the identifier as a number, so "000001" becomes 1 and "X1" becomes 0, while
    // the older form keeps "000001" as given. Spaces in the key are dropped. The offline form adds
    // the day of issue, 02 from 2017-08-02, then vNF and the digest in hex.
    const CasoQR casos[] = {
        {"online v2", "2", kChaveOnline, "", "000001", kUrl + "p=" + kChaveOnline + "|2|1|1"},
        {"online v2 key in groups of four", "2", "2817 0800 1562 2500 0131 6501 1000 0151 3415 6204 0824", "", "1",
         kUrl + "p=" + kChaveOnline + "|2|1|1"},
        {"offline v2", "2", kChaveOffline, "", "000001",
         kUrl + "p=" + kChaveOffline + "|2|1|02|60.90|797a4759685578312f5859597a6b7357422b6650523351633530633d|1"},
        {"v2 identifier not a number", "2", kChaveOnline, "", "X1", kUrl + "p=" + kChaveOnline + "|2|1|0"},
        {"v1 without consumer", "100", kChaveOnline, "", "000001",
         kUrl + "chNFe=" + kChaveOnline + "&nVersao=100&tpAmb=1&dhEmi=" + dhEmiHex +
             "&vNF=60.90&vICMS=2.22&digVal=" + digestHex + "&cIdToken=000001"},
        {"v1 with consumer", "100", kChaveOnline, "<dest><CPF>12345678909</CPF></dest>", "000001",
         kUrl + "chNFe=" + kChaveOnline + "&nVersao=100&tpAmb=1&cDest=12345678909&dhEmi=" + dhEmiHex +
             "&vNF=60.90&vICMS=2.22&digVal=" + digestHex + "&cIdToken=000001"},
    };
    for (const CasoQR& caso : casos) {
        SCOPED_TRACE(caso.nome);
        DadosQRCode dados = TQRCodeNFCe::LerDadosQRCode(NotaAssinada(caso.dest));
        // The version is not read from the note, so it has to be set before the URL is built.
        dados.versaoQRCode = caso.versao;
        const std::string qr = TQRCodeNFCe::MontarUrlQRCode(dados, caso.chave, caso.idToken, kCSC, kUrl);
        const bool v2 = caso.versao == "2";
        const std::string separador = v2 ? "|" : "&cHashQRCode=";
        // The search runs from the end because in version 2 the hash is simply the last of several
        // fields divided by bars.
        const size_t pos = qr.rfind(separador);
        ASSERT_NE(pos, std::string::npos);
        EXPECT_EQ(qr.substr(0, pos), caso.esperado);
        // In version 2 the two characters of "p=" are skipped as well, since they are not hashed;
        // in the older form the hashed text starts at chNFe=.
        const std::string parametros = caso.esperado.substr(kUrl.size() + (v2 ? 2 : 0));
        EXPECT_EQ(qr.substr(pos + separador.size()), TQRCodeNFCe::HashQRCode(parametros, kCSC));
    }
}

TEST(QRCodeNFCe, ManualsOfflineExampleEndToEnd) {
    DadosQRCode dados = TQRCodeNFCe::LerDadosQRCode(NotaAssinada(""));
    dados.versaoQRCode = "2";
    EXPECT_EQ(TQRCodeNFCe::MontarUrlQRCode(dados, kChaveOffline, "000001", kCSC, kUrl),
              kUrl + "p=" + kChaveOffline +
                  "|2|1|02|60.90|797a4759685578312f5859597a6b7357422b6650523351633530633d|1|"
                  "4615A93BB0D7C4E780F8D30EE77EDD5BA55C7D66");
    // The online URL must come out complete with an empty digest. Passing "1" instead of "000001"
    // also leads to the manual's own hash, because both are written as 1.
    dados.digestValue.clear();  // tpEmis 1: the digest plays no part
    EXPECT_EQ(TQRCodeNFCe::MontarUrlQRCode(dados, kChaveOnline, "1", kCSC, kUrl),
              kUrl + "p=" + kChaveOnline + "|2|1|1|DC6AE2C2B9A992BE59679AC365E29922DE6B7511");
}

TEST(QRCodeNFCe, UnreadableDocumentIsShownAndLeavesValuesEmpty) {
    // The recorder has to be in place before the first read, so that the error messages are
    // captured here and can be counted: one for each of the two failed reads.
    foundation::ui::ScopedRecordingUserInterface ui;
    EXPECT_EQ(TQRCodeNFCe::LerDadosQRCode("").vNF, "");
    const DadosQRCode quebrado = TQRCodeNFCe::LerDadosQRCode("<NFe><infNFe>");
    EXPECT_EQ(quebrado.vNF, "");
    const auto textos = ui->Textos(foundation::ui::RecordingUserInterface::Tipo::Mensagem);
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_EQ(textos[0], "Erro ao processar emissão de DANFE!\rXML de envio não carregado!");
    // Only the start of the second message is compared; rfind with position 0 is a prefix test.
    // What follows depends on the parse error.
    EXPECT_EQ(textos[1].rfind("Erro ao processar emissão de DANFE!\r", 0), 0u);
}

// The version comes from PARADIV VERSAOQRCODE; the device's QR method
// forwards to this builder once registered.
TEST(QRCodeNFCe, VersionFromTheParametersAndTheDeviceSeam) {
    testsupport::TestDatabase db("qrcode", {"schema/100_filiais.sql", "schema/110_paranfce.sql",
                                            "schema/120_paradiv.sql"});
    foundation::SqlConnection conexao({db.path().string(), db.user(), db.password(), ""});
    conexao.Open();
    const std::string xml = NotaAssinada("");

    // PARADIV has no VERSAOQRCODE row yet. The version is then empty, which selects the older form
    // and leaves nVersao without a value.
    const std::string v1 = TQRCodeNFCe::MontarUrlQRCode(xml, "01", 15134, "1", kChaveOnline, "000001", kCSC, kUrl,
                                                        &conexao);
    EXPECT_EQ(v1.rfind(kUrl + "chNFe=" + kChaveOnline + "&nVersao=&tpAmb=1&", 0), 0u) << v1;

    conexao.ExecuteDirect(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')");
    // The same call on the same connection now gives version 2, so the missing value from the
    // first call must not have been kept.
    EXPECT_EQ(TQRCodeNFCe::MontarUrlQRCode(xml, "01", 15134, "1", kChaveOnline, "000001", kCSC, kUrl, &conexao),
              kUrl + "p=" + kChaveOnline + "|2|1|1|DC6AE2C2B9A992BE59679AC365E29922DE6B7511");

    emission::RegistrarMontarUrlQRCode();
    auto metodo = foundation::pdv::MontarUrlQRCode();
    ASSERT_TRUE(metodo);
    // The registration is shared by the whole process, so it is cleared for the tests that run
    // afterwards.
    foundation::pdv::SetMontarUrlQRCode(nullptr);
}

}  // namespace
