// ctest-label: signer
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "emission/signer/redirected_execute.h"
#include "support/signer_standin.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using emission::CommandLine;
using emission::RedirectedExecute;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The access key of the sample note, 44 digits. Counted from 0, digits 2 to 5 are the year and
// month of emission, 2401 for January 2024, and digit 43 is the check digit worked out in
// SignNote.
const std::string kKey = "23240112345678000195650010000001239123456789";
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The runs of 'a' and 'b' are filler of a fixed length; the note completed with this text still
// has to pass the schema.
const std::string kQr = "https://www.sefaz.ce.gov.br/nfce/consulta?p=" + kKey + "|2|2|15|10.00|" + std::string(56, 'a') +
                        "|1|" + std::string(40, 'b');
const std::string kUrl = "https://www.sefaz.ce.gov.br/nfce/consulta";

// ran tells whether the runner saw the program through, not whether the program succeeded: a run
// that prints "Erro Fatal" has ran true, one ended by the time-out has it false.
struct Result {
    bool ran = false;
    std::string out;
    std::string err;
};

// An absent element reads as an empty text, which the tests use to show that a refused note has no
// nProt. Text that does not parse gives a marker instead, so it cannot pass for an absent element.
std::string Text(const std::string& xml, const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) return "<not xml>";
    return doc.first_element_by_path(path.c_str()).text().as_string();
}

// Takes an XPath expression, unlike Text. The queries use local-name() to find an element at any
// depth and under any prefix. The parse result is not reported, so a count of 0 alone does not
// show that the text was XML.
int Count(const std::string& xml, const std::string& path) {
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    pugi::xpath_node_set nodes = doc.select_nodes(path.c_str());
    return static_cast<int>(nodes.size());
}

std::string Fixture(const std::string& name) {
    return ReadFile(fs::path(NFCE_SOURCE_DIR) / "tests/fixtures/signer" / name);
}

// The Id is made of the event type 110111, the key and the sequence number in two digits, and has
// to agree with tpEvento, chNFe and nSeqEvento below it. nProt names the authorization to be
// cancelled. The event is unsigned until "assina infEvento" has run on it.
std::string CancellationEvent(const std::string& key, const std::string& nProt) {
    return kDeclaration + "<envEvento xmlns=\"" + kNs + "\" versao=\"1.00\"><idLote>7</idLote><evento versao=\"1.00\">" +
           "<infEvento Id=\"ID110111" + key + "01\"><cOrgao>23</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ>" +
           "<chNFe>" + key + "</chNFe><dhEvento>2024-01-15T11:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>" +
           "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento" +
           "</descEvento><nProt>" + nProt + "</nProt><xJust>Desistiu da compra no caixa</xJust></detEvento></infEvento>" +
           "</evento></envEvento>";
}

// The stand-in in a folder of its own, driven through the process runner
// exactly as the engine will drive it.
class SignerStandInTest : public ::testing::Test {
protected:
    // Declared before signer and xml, which are built from it, and therefore removed after them.
    testsupport::TempDir dir;
    testsupport::SignerStandIn signer{dir / "programa"};
    fs::path xml = dir / "xml";

    void SetUp() override { fs::create_directories(xml); }

    CommandLine Signer() const { return CommandLine(signer.program().string()); }

    // The default limit of a minute only ends a run that is stuck; the tests about hanging pass a
    // shorter one.
    Result Run(const CommandLine& line, int timeoutMs = 60000) {
        Result r;
        r.ran = RedirectedExecute(line, r.out, r.err, "", "N", false, timeoutMs);
        return r;
    }

    // A successful run: no report, nothing from the sanitizers on stderr.
    static void ExpectClean(const Result& r) {
        // These checks do not stop the test, so a failed run is reported here and again by
        // whatever reads its answer. Other text on standard output is allowed.
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.out.find("Erro Fatal"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }

    // The service verbs share one argument order: address, state code and layout version, request
    // file, answer file. In "23;4.00" the part before the semicolon is the state's cUF.
    Result Service(const std::string& verb, const fs::path& request, const fs::path& answer, int timeoutMs = 60000) {
        return Run(Signer().Word(verb).Quoted("https://nfce.sefaz.example/" + verb).Quoted("23;4.00").Quoted(request.string()).Quoted(answer.string()),
                   timeoutMs);
    }

    // The sample note signed, its dhEmi replaced when `dhEmi` is given.
    std::string SignNote(const std::string& dhEmi = "") {
        std::string note = Fixture("nfce_65_minima.xml");
        if (!dhEmi.empty()) {
            // This text, the key and the cDV element must stand in the sample note exactly as
            // written here. If one is missing, find returns npos and replace throws
            // std::out_of_range.
            const std::string old = "<dhEmi>2024-01-15T10:30:00-03:00</dhEmi>";
            note.replace(note.find(old), old.size(), "<dhEmi>" + dhEmi + "</dhEmi>");
            // The key carries the emission's year and month, and its check digit.
            std::string key = kKey;
            // Characters 2-3 and 5-6 of the date are the year and month: "2025-03-10..." gives
            // "2503", put over the "2401" of the sample key.
            key.replace(2, 4, dhEmi.substr(2, 2) + dhEmi.substr(5, 2));
            int sum = 0, weight = 2;
            // Modulo 11 over the first 43 digits, from right to left with weights 2 to 9 and then
            // 2 again.
            for (int i = 42; i >= 0; --i) {
                sum += (key[i] - '0') * weight;
                weight = weight == 9 ? 2 : weight + 1;
            }
            // For the sample key the sum is 629, the remainder 2 and the digit 11 - 2 = 9.
            // Remainders 0 and 1 give 0, as 11 and 10 would not fit one digit.
            key[43] = static_cast<char>('0' + (sum % 11 < 2 ? 0 : 11 - sum % 11));
            // The first occurrence of the key takes the new one, and cDV must repeat its last
            // digit; a key with a wrong check digit is refused at signing.
            note.replace(note.find(kKey), kKey.size(), key);
            const std::string cDV = "<cDV>9</cDV>";
            note.replace(note.find(cDV), cDV.size(), std::string("<cDV>") + key[43] + "</cDV>");
        }
        WriteFile(xml / "XML_NFCE123_1.XML", note);
        Result r = Run(Signer().Word("assina").Word("infNFe").Quoted((xml / "XML_NFCE123_1.XML").string()).Quoted((xml / "NFE_ASSINADA123_1.XML").string()));
        ExpectClean(r);
        return ReadFile(xml / "NFE_ASSINADA123_1.XML");
    }

    // What the engine does next: QR code and address in place of the placeholders.
    static std::string WithQrCode(std::string note) {
        // 9 and 8 are the lengths of the two placeholders. The QR text needs no escaping because
        // its placeholder stands in a CDATA section. This comes after signing and leaves the
        // signature valid, since both texts lie outside infNFe.
        note.replace(note.find("&QR-CODE&"), 9, kQr);
        note.replace(note.find("*URL-QR*"), 8, kUrl);
        return note;
    }

    // The batch as the engine writes it: head, the signed note, CR LF, closing tag.
    Result Envia(bool sync, const std::string& note, int timeoutMs = 60000) {
        // Each call writes the same request file and asks for the same answer file, so a test
        // reads an answer before it sends again. The note must come without an XML declaration,
        // which would be illegal in the middle of the batch.
        WriteFile(xml / "XML_LOTE123_1.XML", kDeclaration + "<enviNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><idLote>000000000000042</idLote><indSinc>" +
                                                 (sync ? "1" : "0") + "</indSinc>" + note + "\r\n</enviNFe>\r\n");
        return Service("envia", xml / "XML_LOTE123_1.XML", xml / "RetEnvio123_1.xml", timeoutMs);
    }

    // nRec is the receipt that an asynchronous Envia left in its answer. Without that step there
    // is no batch to ask about, and the status is 106.
    Result Resultado(const std::string& nRec) {
        WriteFile(xml / "ConsLote123_1.xml", kDeclaration + "<consReciNFe xmlns=\"" + kNs + "\" versao=\"4.00\" ><tpAmb>2</tpAmb><nRec>" + nRec + "</nRec></consReciNFe>\r\n");
        return Service("resultado", xml / "ConsLote123_1.xml", xml / "RetStatus123_1.xml");
    }

    // The answer file carries the key in its name, so consultations of two notes do not overwrite
    // each other.
    Result Consulta(const std::string& key = kKey) {
        WriteFile(xml / "Consulta150124110000.xml", kDeclaration + "<consSitNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + key + "</chNFe></consSitNFe>\r\n");
        return Service("consultanota", xml / "Consulta150124110000.xml", xml / ("RetConsulta" + key + ".xml"));
    }

    // Writes the event anew on each call, because the protocol is part of what is signed, then
    // signs it in place and sends it. The verb for sending an event is "cartacorrecao", also for a
    // cancellation.
    Result Cancela(const std::string& nProt) {
        const fs::path event = xml / "CancAssinada150124110000.xml";
        WriteFile(event, CancellationEvent(kKey, nProt));
        ExpectClean(Run(Signer().Word("assina").Word("infEvento").Quoted(event.string()).Quoted(event.string())));
        return Service("cartacorrecao", event, xml / "RetCancela150124110000.xml");
    }

    std::string Answer(const std::string& name) { return ReadFile(xml / name); }

    // xmlsec1's own verdict on the file, trusting only our certificate.
    bool Verifies(const fs::path& file, const std::string& element) {
        // The "sh" after the script becomes $0, so the certificate, the element and the file are
        // $1 to $3. The id-attr option declares Id as an identifier; without it the signature's
        // "#..." reference would not resolve. Only the final echo reaches the output. False can
        // also mean that xmlsec1 did not run, so a negative check needs a positive one beside it.
        Result r = Run(CommandLine("/bin/sh").Word("-c").Word("xmlsec1 --verify --trusted-pem \"$1\" --id-attr:Id \"$2\" \"$3\" >/dev/null 2>&1 && echo VERIFIED")
                           .Word("sh").Word(signer.certificate().certificate.string()).Word(kNs + ":" + element).Word(file.string()));
        return r.out == "VERIFIED\n";
    }
};

// Joins the PEM lines between the dashed markers without breaks, the form in which X509Certificate
// holds the certificate. The file should hold one certificate, as the bodies of several would be
// run together.
std::string CertificateBase64(const fs::path& pem) {
    std::string text = ReadFile(pem);
    std::string body;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("-----", 0) != 0) body += line;
    }
    return body;
}

}  // namespace

TEST_F(SignerStandInTest, SignsTheNoteAsTheNationalLayoutRequires) {
    const std::string note = SignNote();
    const fs::path signedFile = xml / "NFE_ASSINADA123_1.XML";

    // Pasted into a batch as it stands: no declaration of its own.
    EXPECT_EQ(note.rfind("<NFe xmlns=\"" + kNs + "\">", 0), 0u) << note.substr(0, 80);
    // The QR placeholders are left for the engine, byte for byte.
    EXPECT_NE(note.find("<qrCode><![CDATA[&QR-CODE&]]></qrCode><urlChave>*URL-QR*</urlChave>"), std::string::npos);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(note.c_str()));
    // The signature has to be the last child, behind infNFeSupl.
    pugi::xml_node signature = doc.child("NFe").last_child();
    ASSERT_STREQ(signature.name(), "Signature");
    EXPECT_STREQ(signature.attribute("xmlns").as_string(), "http://www.w3.org/2000/09/xmldsig#");
    EXPECT_STREQ(signature.previous_sibling().name(), "infNFeSupl");
    pugi::xml_node signedInfo = signature.child("SignedInfo");
    EXPECT_STREQ(signedInfo.child("CanonicalizationMethod").attribute("Algorithm").as_string(), "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    EXPECT_STREQ(signedInfo.child("SignatureMethod").attribute("Algorithm").as_string(), "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    pugi::xml_node reference = signedInfo.child("Reference");
    EXPECT_EQ(reference.attribute("URI").as_string(), "#NFe" + kKey);
    std::vector<std::string> transforms;
    for (pugi::xml_node t : reference.child("Transforms").children("Transform")) transforms.push_back(t.attribute("Algorithm").as_string());
    EXPECT_EQ(transforms, (std::vector<std::string>{"http://www.w3.org/2000/09/xmldsig#enveloped-signature",
                                                    "http://www.w3.org/TR/2001/REC-xml-c14n-20010315"}));
    EXPECT_STREQ(reference.child("DigestMethod").attribute("Algorithm").as_string(), "http://www.w3.org/2000/09/xmldsig#sha1");
    // A SHA-1 digest has 20 bytes, which Base64 writes as 4 * 7 = 28 characters.
    EXPECT_EQ(std::string(reference.child("DigestValue").text().as_string()).size(), 28u);
    EXPECT_EQ(signature.first_element_by_path("KeyInfo/X509Data/X509Certificate").text().as_string(),
              CertificateBase64(signer.certificate().certificate));
    // No formatting anywhere in the signature.
    EXPECT_EQ(note.substr(note.find("<Signature")).find_first_of("\r\t"), std::string::npos);
    // The first line feed counted from "<Signature" must be the very last character of the note. A
    // break inside the signature fails this, and so does a note without its closing line feed.
    EXPECT_EQ(note.substr(note.find("<Signature")).find('\n'), note.size() - note.find("<Signature") - 1);

    EXPECT_TRUE(Verifies(signedFile, "infNFe"));
    // The signature covers infNFe: a changed total no longer verifies.
    std::string tampered = note;
    // Only the amount changes, at the same length, so the file stays well-formed and the digest is
    // what no longer fits.
    tampered.replace(tampered.find("<vNF>10.00</vNF>"), 16, "<vNF>11.00</vNF>");
    WriteFile(xml / "tampered.xml", tampered);
    EXPECT_FALSE(Verifies(xml / "tampered.xml", "infNFe"));

    // Once the engine has filled in the QR code the note is valid and still signed.
    WriteFile(xml / "completed.xml", WithQrCode(note));
    EXPECT_EQ(testsupport::SchemaErrors(WithQrCode(note), "nfe_v4.00.xsd"), "");
    EXPECT_TRUE(Verifies(xml / "completed.xml", "infNFe"));

    // The answer text beside the signed file holds no fatal report.
    EXPECT_EQ(ReadFile(xml / "NFE_ASSINADA123_1.txt").find("Erro Fatal"), std::string::npos);
}

TEST_F(SignerStandInTest, SignsTheCancellationEventInPlace) {
    // Input and output are the same file, which is how Cancela signs too.
    const fs::path event = xml / "CancAssinada150124110000.xml";
    WriteFile(event, CancellationEvent(kKey, "231240000000001"));
    Result r = Run(Signer().Word("assina").Word("infEvento").Quoted(event.string()).Quoted(event.string()));
    ExpectClean(r);
    const std::string text = ReadFile(event);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    EXPECT_EQ(doc.first_element_by_path("envEvento/evento/Signature/SignedInfo/Reference").attribute("URI").as_string(),
              "#ID110111" + kKey + "01");
    EXPECT_EQ(testsupport::SchemaErrors(text, "envEventoCancNFe_v1.00.xsd"), "");
    EXPECT_TRUE(Verifies(event, "infEvento"));
    // Signing again replaces the signature instead of adding a second one.
    ExpectClean(Run(Signer().Word("assina").Word("infEvento").Quoted(event.string()).Quoted(event.string())));
    EXPECT_EQ(Count(ReadFile(event), "//*[local-name()='Signature']"), 1);
    EXPECT_TRUE(Verifies(event, "infEvento"));
}

TEST_F(SignerStandInTest, AsynchronousBatchIsDecidedByTheResultAndRememberedForTheConsultation) {
    const std::string note = WithQrCode(SignNote());
    // Taken from the signed note, to be found again as digVal in the batch result and in the
    // consultation.
    const std::string digest = Text(note, "NFe/Signature/SignedInfo/Reference/DigestValue");

    ExpectClean(Envia(false, note));
    const std::string retEnvio = Answer("RetEnvio123_1.xml");
    EXPECT_EQ(testsupport::SchemaErrors(retEnvio, "retEnviNFe_v4.00.xsd"), "");
    EXPECT_EQ(retEnvio.rfind(kDeclaration + "<retEnviNFe xmlns=\"" + kNs + "\" versao=\"4.00\">", 0), 0u) << retEnvio;
    // 103 only acknowledges the batch. The note gets its status when the result is asked for with
    // the receipt.
    EXPECT_EQ(Text(retEnvio, "retEnviNFe/cStat"), "103");
    EXPECT_EQ(Text(retEnvio, "retEnviNFe/cUF"), "23");
    const std::string nRec = Text(retEnvio, "retEnviNFe/infRec/nRec");
    // Stops the test when the receipt is unusable, since the steps below depend on it.
    ASSERT_EQ(nRec.size(), 15u);

    ExpectClean(Resultado(nRec));
    const std::string retStatus = Answer("RetStatus123_1.xml");
    EXPECT_EQ(testsupport::SchemaErrors(retStatus, "retConsReciNFe_v4.00.xsd"), "");
    EXPECT_EQ(Text(retStatus, "retConsReciNFe/cStat"), "104");
    EXPECT_EQ(Text(retStatus, "retConsReciNFe/nRec"), nRec);
    EXPECT_EQ(Count(retStatus, "//*[local-name()='protNFe']"), 1);
    EXPECT_EQ(Text(retStatus, "retConsReciNFe/protNFe/infProt/chNFe"), kKey);
    EXPECT_EQ(Text(retStatus, "retConsReciNFe/protNFe/infProt/cStat"), "100");
    EXPECT_EQ(Text(retStatus, "retConsReciNFe/protNFe/infProt/digVal"), digest);
    const std::string nProt = Text(retStatus, "retConsReciNFe/protNFe/infProt/nProt");
    EXPECT_EQ(nProt.size(), 15u);

    // Asking again gives the same protocol.
    ExpectClean(Resultado(nRec));
    EXPECT_EQ(Text(Answer("RetStatus123_1.xml"), "retConsReciNFe/protNFe/infProt/nProt"), nProt);

    ExpectClean(Consulta());
    const std::string retConsulta = Answer("RetConsulta" + kKey + ".xml");
    EXPECT_EQ(testsupport::SchemaErrors(retConsulta, "retConsSitNFe_v4.00.xsd"), "");
    EXPECT_EQ(Text(retConsulta, "retConsSitNFe/cStat"), "100");
    EXPECT_EQ(Text(retConsulta, "retConsSitNFe/protNFe/infProt/nProt"), nProt);
    EXPECT_EQ(Text(retConsulta, "retConsSitNFe/protNFe/infProt/digVal"), digest);

    // The same note sent again is a duplicate.
    ExpectClean(Envia(true, note));
    // The batch differs only in asking for a synchronous answer; the key was authorized above, and
    // that makes it a duplicate.
    EXPECT_EQ(Text(Answer("RetEnvio123_1.xml"), "retEnviNFe/protNFe/infProt/cStat"), "204");

    // A note SEFAZ never received is not in its base.
    ExpectClean(Consulta("23240112345678000195650010000009999123456780"));
    EXPECT_EQ(Text(Answer("RetConsulta23240112345678000195650010000009999123456780.xml"), "retConsSitNFe/cStat"), "217");

    const auto runs = signer.Invocations();
    std::vector<std::string> verbs;
    for (const auto& run : runs) verbs.push_back(run.at(0));
    // The list begins with the signing inside SignNote and counts repeated calls, so an added or
    // dropped run fails here. The entries keep the order of the calls.
    EXPECT_EQ(verbs, (std::vector<std::string>{"assina", "envia", "resultado", "resultado", "consultanota", "envia", "consultanota"}));
    EXPECT_EQ(runs[1], (std::vector<std::string>{"envia", "https://nfce.sefaz.example/envia", "23;4.00",
                                                 (xml / "XML_LOTE123_1.XML").string(), (xml / "RetEnvio123_1.xml").string()}));
}

TEST_F(SignerStandInTest, SynchronousBatchCarriesTheProtocolAndACancellationFollows) {
    const std::string note = WithQrCode(SignNote());
    ExpectClean(Envia(true, note));
    const std::string retEnvio = Answer("RetEnvio123_1.xml");
    EXPECT_EQ(testsupport::SchemaErrors(retEnvio, "retEnviNFe_v4.00.xsd"), "");
    EXPECT_EQ(Text(retEnvio, "retEnviNFe/cStat"), "104");
    EXPECT_EQ(Text(retEnvio, "retEnviNFe/protNFe/infProt/cStat"), "100");
    EXPECT_EQ(Text(retEnvio, "retEnviNFe/protNFe/infProt/chNFe"), kKey);
    EXPECT_EQ(Text(retEnvio, "retEnviNFe/protNFe/infProt/digVal"), Text(note, "NFe/Signature/SignedInfo/Reference/DigestValue"));
    // Read from this answer because the cancellation below is accepted only with the protocol that
    // was given.
    const std::string nProt = Text(retEnvio, "retEnviNFe/protNFe/infProt/nProt");

    // A cancellation naming another protocol is refused; the right one is registered.
    ExpectClean(Cancela("231249999999999"));
    EXPECT_EQ(Text(Answer("RetCancela150124110000.xml"), "retEnvEvento/retEvento/infEvento/cStat"), "222");
    ExpectClean(Cancela(nProt));
    const std::string retCancela = Answer("RetCancela150124110000.xml");
    EXPECT_EQ(testsupport::SchemaErrors(retCancela, "retEnvEventoCancNFe_v1.00.xsd"), "");
    EXPECT_EQ(Text(retCancela, "retEnvEvento/cStat"), "128");
    EXPECT_EQ(Text(retCancela, "retEnvEvento/retEvento/infEvento/cStat"), "135");
    EXPECT_EQ(Text(retCancela, "retEnvEvento/retEvento/infEvento/chNFe"), kKey);
    EXPECT_EQ(Text(retCancela, "retEnvEvento/retEvento/infEvento/nProt").size(), 15u);

    ExpectClean(Consulta());
    const std::string retConsulta = Answer("RetConsulta" + kKey + ".xml");
    EXPECT_EQ(testsupport::SchemaErrors(retConsulta, "retConsSitNFe_v4.00.xsd"), "");
    // The note's status turns to 101, but protNFe stays with the original protocol; the
    // cancellation stands beside it in procEventoNFe.
    EXPECT_EQ(Text(retConsulta, "retConsSitNFe/cStat"), "101");
    EXPECT_EQ(Text(retConsulta, "retConsSitNFe/protNFe/infProt/nProt"), nProt);
    EXPECT_EQ(Text(retConsulta, "retConsSitNFe/procEventoNFe/retEvento/infEvento/cStat"), "135");
    EXPECT_EQ(Text(retConsulta, "retConsSitNFe/procEventoNFe/evento/infEvento/detEvento/nProt"), nProt);
    // The stored event still carries a valid signature.
    WriteFile(xml / "proc.xml", retConsulta);
    // The signature is checked where it now stands, inside the larger answer. Its canonical form
    // takes in namespaces declared further out, so an extra declaration around the event would
    // break it.
    EXPECT_TRUE(Verifies(xml / "proc.xml", "infEvento"));

    // The same event again is a duplicate, since the first one is registered.
    ExpectClean(Cancela(nProt));
    EXPECT_EQ(Text(Answer("RetCancela150124110000.xml"), "retEnvEvento/retEvento/infEvento/cStat"), "573");
}

// "YYYY-MM-DDThh:mm:ss" + `rotulo` of the UTC clock moved by `horas` and
// `minutos` from now.
std::string DataHora(int horas, int minutos, const std::string& rotulo) {
    const std::time_t t = std::time(nullptr) + horas * 3600 + minutos * 60;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S", &tm);
    return texto + rotulo;
}

// SEFAZ refuses (703) a note dated more than five minutes after it received
// it: the UTC wall clock labelled with Brasília's offset is three hours
// ahead. A few minutes of clock drift are let through.
TEST_F(SignerStandInTest, ANoteDatedAfterItsReceiptIsRefused) {
    // The accepted date stands last on purpose. Notes of one month share a key and the store is
    // not cleared between cases, so after an authorization the next note would get 204 instead of
    // 703. Refused notes leave no such trace.
    const struct {
        std::string dhEmi, cStat;
    } casos[] = {
        {DataHora(0, 0, "-03:00"), "703"},    // UTC time labelled -03:00
        {DataHora(-3, 10, "-03:00"), "703"},  // ten minutes ahead
        {DataHora(0, 10, "+00:00"), "703"},   // the same in another offset
        {DataHora(-3, 4, "-03:00"), "100"},   // four minutes ahead: drift
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dhEmi);
        ExpectClean(Envia(true, WithQrCode(SignNote(c.dhEmi))));
        const std::string ret = Answer("RetEnvio123_1.xml");
        EXPECT_EQ(Text(ret, "retEnviNFe/protNFe/infProt/cStat"), c.cStat);
        if (c.cStat == "703") {
            // A refused note gets no protocol number.
            EXPECT_EQ(Text(ret, "retEnviNFe/protNFe/infProt/nProt"), "");
        }
    }
}

TEST_F(SignerStandInTest, ScenarioDrivesSefazDecisions) {
    // sync chooses the indSinc of the batch, and check looks at the answer text. A null schema
    // leaves out the general schema check, for an answer that is not well-formed as a whole.
    struct Case {
        std::string scenario;
        bool sync;
        std::function<void(const std::string& answer)> check;
        const char* schema;
    };
    const std::string note = WithQrCode(SignNote());
    // A scenario line names the key, the verb and what to do; "*" in the first place stands for
    // whatever note is sent.
    const std::string k = kKey + " envia ";
    const Case cases[] = {
        {k + "rejeita 539 Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso", true,
         [](const std::string& a) {
             EXPECT_EQ(Text(a, "retEnviNFe/protNFe/infProt/cStat"), "539");
             EXPECT_EQ(Text(a, "retEnviNFe/protNFe/infProt/xMotivo"), "Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso");
             EXPECT_EQ(Text(a, "retEnviNFe/protNFe/infProt/nProt"), "");
         },
         "retEnviNFe_v4.00.xsd"},
        {k + "rejeita 806 Rejeicao: Operacao com ICMS-ST sem informacao do CEST [nItem:3]", true,
         [](const std::string& a) {
             EXPECT_EQ(Text(a, "retEnviNFe/protNFe/infProt/cStat"), "806");
             EXPECT_NE(Text(a, "retEnviNFe/protNFe/infProt/xMotivo").find("[nItem:3]"), std::string::npos);
         },
         "retEnviNFe_v4.00.xsd"},
        {"* envia rejeita 854", true,
         [](const std::string& a) {
             EXPECT_EQ(Text(a, "retEnviNFe/protNFe/infProt/cStat"), "854");
             // The line gives no reason text, so this one comes from the program itself and still
             // has to name an item.
             EXPECT_NE(Text(a, "retEnviNFe/protNFe/infProt/xMotivo").find("[nItem:"), std::string::npos);
         },
         "retEnviNFe_v4.00.xsd"},
        {k + "rejeita 704", true,
         [](const std::string& a) { EXPECT_EQ(Text(a, "retEnviNFe/protNFe/infProt/cStat"), "704"); }, "retEnviNFe_v4.00.xsd"},
        {k + "denega 302", true,
         [](const std::string& a) {
             EXPECT_EQ(Text(a, "retEnviNFe/protNFe/infProt/cStat"), "302");
             EXPECT_NE(Text(a, "retEnviNFe/protNFe/infProt/xMotivo").find("Uso Denegado"), std::string::npos);
             EXPECT_EQ(Text(a, "retEnviNFe/protNFe/infProt/nProt").size(), 15u);
         },
         "retEnviNFe_v4.00.xsd"},
        {k + "lote 656", true,
         [](const std::string& a) {
             // "lote" refuses the batch as a whole: the status stands at the top level and no note
             // has a result of its own.
             EXPECT_EQ(Text(a, "retEnviNFe/cStat"), "656");
             EXPECT_EQ(Text(a, "retEnviNFe/xMotivo"), "Rejeicao: Consumo Indevido");
             EXPECT_EQ(Count(a, "//*[local-name()='protNFe']"), 0);
         },
         "retEnviNFe_v4.00.xsd"},
        {k + "outra-chave", true,
         [](const std::string& a) {
             const std::string other = Text(a, "retEnviNFe/protNFe/infProt/chNFe");
             EXPECT_EQ(other.size(), 44u);
             EXPECT_NE(other, kKey);
         },
         "retEnviNFe_v4.00.xsd"},
        {"* envia assincrono", true, [](const std::string& a) { EXPECT_EQ(Text(a, "retEnviNFe/cStat"), "103"); }, "retEnviNFe_v4.00.xsd"},
        {k + "amazonas", true,
         [](const std::string& a) {
             // The answer to a sending has the root of a batch result here, and its authorization
             // comes without protocol number and digest.
             EXPECT_EQ(Text(a, "retConsReciNFe/cStat"), "104");
             EXPECT_EQ(Text(a, "retConsReciNFe/protNFe/infProt/cStat"), "100");
             EXPECT_EQ(Text(a, "retConsReciNFe/protNFe/infProt/xMotivo"), "Autorizado o uso da NF-e");
             EXPECT_EQ(Count(a, "//*[local-name()='nProt' or local-name()='digVal']"), 0);
         },
         "retConsReciNFe_v4.00.xsd"},
        {k + "declaracao-dupla", false,
         [](const std::string& a) {
             // XML allows one declaration, so the doubled text does not parse. With the first one
             // cut off the remainder must be a valid answer.
             EXPECT_EQ(a.rfind(kDeclaration + kDeclaration + "<retEnviNFe", 0), 0u) << a;
             EXPECT_EQ(testsupport::SchemaErrors(a.substr(kDeclaration.size()), "retEnviNFe_v4.00.xsd"), "");
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        signer.SetScenario("# caso\n" + c.scenario + "\n");
        // Without this a run that writes nothing could pass with the answer of the case before.
        fs::remove(xml / "RetEnvio123_1.xml");
        ExpectClean(Envia(c.sync, note));
        const std::string answer = Answer("RetEnvio123_1.xml");
        if (c.schema) {
            EXPECT_EQ(testsupport::SchemaErrors(answer, c.schema), "");
        }
        c.check(answer);
        fs::remove_all(signer.stateFolder());  // SEFAZ forgets: the next case starts afresh
    }
}

TEST_F(SignerStandInTest, ResultStaysInProcessingThenDecides) {
    // Both lines are for the same verb and work together: the first two questions are answered
    // with 105, and the third gets the decision given for this key.
    signer.SetScenario("* resultado processando 2\n" + kKey + " resultado rejeita 225 Rejeicao: Falha no Schema XML da NFe\n");
    ExpectClean(Envia(false, WithQrCode(SignNote())));
    const std::string nRec = Text(Answer("RetEnvio123_1.xml"), "retEnviNFe/infRec/nRec");
    // The same receipt is asked for three times. A batch in process answers 105 at the top level;
    // 104 means processed, even though the note in it is refused.
    for (const char* expected : {"105", "105", "104"}) {
        ExpectClean(Resultado(nRec));
        const std::string answer = Answer("RetStatus123_1.xml");
        EXPECT_EQ(testsupport::SchemaErrors(answer, "retConsReciNFe_v4.00.xsd"), "");
        EXPECT_EQ(Text(answer, "retConsReciNFe/cStat"), expected);
    }
    EXPECT_EQ(Text(Answer("RetStatus123_1.xml"), "retConsReciNFe/protNFe/infProt/cStat"), "225");
    // A rejected note is not in SEFAZ's base.
    ExpectClean(Consulta());
    EXPECT_EQ(Text(Answer("RetConsulta" + kKey + ".xml"), "retConsSitNFe/cStat"), "217");
    // An unknown receipt.
    ExpectClean(Resultado("231999999999999"));
    // The receipt has the usual 15 digits but belongs to no batch that was sent.
    EXPECT_EQ(Text(Answer("RetStatus123_1.xml"), "retConsReciNFe/cStat"), "106");
}

TEST_F(SignerStandInTest, ConsultationScenarios) {
    struct Case {
        std::string scenario;
        std::string cStat;
        bool protocol;
        bool event;
    };
    // No note is sent in this test, so the answers come from the scenario alone. The empty
    // scenario shows the plain behaviour, 217 for an unknown key. A cancelled note has both its
    // protocol and the event.
    const Case cases[] = {
        {"* consultanota autoriza", "100", true, false},
        {"* consultanota autoriza 150", "150", true, false},
        {"* consultanota denega 301", "301", true, false},
        {"* consultanota rejeita 656", "656", false, false},
        {"* consultanota cancelada", "101", true, true},
        {"", "217", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        signer.SetScenario(c.scenario + "\n");
        ExpectClean(Consulta());
        const std::string answer = Answer("RetConsulta" + kKey + ".xml");
        EXPECT_EQ(testsupport::SchemaErrors(answer, "retConsSitNFe_v4.00.xsd"), "");
        EXPECT_EQ(Text(answer, "retConsSitNFe/cStat"), c.cStat);
        // The key is repeated in refusals as well, so an answer can be matched to its question.
        EXPECT_EQ(Text(answer, "retConsSitNFe/chNFe"), kKey);
        EXPECT_EQ(Count(answer, "//*[local-name()='protNFe']"), c.protocol ? 1 : 0);
        EXPECT_EQ(Count(answer, "//*[local-name()='procEventoNFe']"), c.event ? 1 : 0);
        if (c.event) {
            WriteFile(xml / "proc.xml", answer);
            EXPECT_TRUE(Verifies(xml / "proc.xml", "infEvento"));
        }
    }
}

TEST_F(SignerStandInTest, RunsThatGiveNoAnswer) {
    // Signed before a scenario is set, because "* * erro-fatal" holds for the signing verb too.
    const std::string note = WithQrCode(SignNote());
    const fs::path answer = xml / "RetEnvio123_1.xml";
    struct Case {
        std::string scenario;
        std::string out;
    };
    // Without an answer the program prints nothing and leaves the old file where it was, so the
    // file's presence alone does not show that this run answered. A fatal report without a text of
    // its own is the first line only.
    const Case cases[] = {
        {"* envia sem-resposta", ""},
        {"* envia erro-fatal Falha na comunicacao com a SEFAZ: tempo esgotado", "Erro Fatal\nFalha na comunicacao com a SEFAZ: tempo esgotado\n"},
        {"* * erro-fatal", "Erro Fatal\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        signer.SetScenario(c.scenario + "\n");
        WriteFile(answer, "stale answer of an earlier run");
        // Sent directly and not through ExpectClean, which would fail on the fatal reports
        // expected here.
        Result r = Envia(false, note);
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        // A stale answer never passes for this run's: it goes with a fatal report.
        EXPECT_EQ(fs::exists(answer), c.out.empty());
    }
}

TEST_F(SignerStandInTest, LateAnswerHangAndNoiseOnStandardError) {
    const std::string note = WithQrCode(SignNote());
    const fs::path answer = xml / "RetEnvio123_1.xml";

    signer.SetScenario("* envia atraso 3000\n");
    // Taken before the run, so the 3000 ms below are measured from a moment no later than the
    // program's start.
    auto start = std::chrono::steady_clock::now();
    ExpectClean(Envia(false, note));
    // On a slow machine the answer may be there by the time this line is reached, so its absence
    // is checked only while half a second of the delay is left.
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500)) {
        EXPECT_FALSE(fs::exists(answer));  // the program has ended; the answer is still to come
    }
    // Looks every 50 ms and gives up 20 seconds after the start, so a missing answer fails the
    // test instead of blocking it.
    while (!fs::exists(answer) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(answer));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
    EXPECT_EQ(Text(ReadFile(answer), "retEnviNFe/cStat"), "103");

    // The late answer has to go, or the check after the hang would find it.
    fs::remove(answer);
    signer.SetScenario("* envia trava\n");
    start = std::chrono::steady_clock::now();
    // One second is allowed for a run that does not end by itself. The bound of ten seconds below
    // leaves room for a busy machine.
    Result hung = Envia(false, note, 1000);
    EXPECT_FALSE(hung.ran);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists(answer));
    // The hang let go of the store: the next run is not kept waiting.
    signer.SetScenario("* envia ruido-stderr 100000\n");
    // Sends the batch file written by the call before. 100000 bytes are more than a pipe usually
    // holds, so a runner that did not empty standard error during the run would leave the program
    // blocked until the time-out.
    Result noisy = Run(Signer().Word("envia").Quoted("https://nfce.sefaz.example/envia").Quoted("23;4.00")
                           .Quoted((xml / "XML_LOTE123_1.XML").string()).Quoted(answer.string()), 20000);
    EXPECT_TRUE(noisy.ran);
    EXPECT_GE(noisy.err.size(), 100000u);
    // The same note gets a receipt again and not a duplicate: its earlier batches were never asked
    // about, so it has not been authorized.
    EXPECT_EQ(Text(ReadFile(answer), "retEnviNFe/cStat"), "103");
}

TEST_F(SignerStandInTest, HangIsEndedByTheRunnersTimeOut) {
    signer.SetScenario("* assina trava 30\n");
    // The note is written by hand because SignNote expects its run to succeed, and here the
    // signing itself hangs.
    WriteFile(xml / "XML_NFCE123_1.XML", Fixture("nfce_65_minima.xml"));
    auto start = std::chrono::steady_clock::now();
    Result r = Run(Signer().Word("assina").Word("infNFe").Quoted((xml / "XML_NFCE123_1.XML").string()).Quoted((xml / "NFE_ASSINADA123_1.XML").string()), 500);
    EXPECT_FALSE(r.ran);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(fs::exists(xml / "NFE_ASSINADA123_1.XML"));
}

TEST_F(SignerStandInTest, BadSigningInputsGiveAFatalReportNeverASignedFile) {
    const std::string fixture = Fixture("nfce_65_minima.xml");
    // Changes the first occurrence in a copy; the sample text stays as it is for the other cases.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = fixture;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // prepare runs after the input file is written and may change the certificate. Such a change
    // stays for the cases after it.
    struct Case {
        const char* what;
        std::optional<std::string> input;  // nullopt: no input file
        std::function<void()> prepare;
        const char* explanation;           // part of the explanation line
    };
    const fs::path certificate = signer.certificate().certificate;
    // The order matters at the end: the missing-certificate case moves the file away, and the
    // expired case moves it back before replacing it. Both stand last because signing cannot work
    // after them. In the nNF case the note says 124 while the key says 123. In the check digit
    // case the closing quote picks the key in the attribute.
    const Case cases[] = {
        {"missing file", std::nullopt, [] {}, "não encontrado"},
        {"empty file", std::string(" \r\n"), [] {}, "vazio"},
        {"not XML", std::string("<NFe><infNFe>"), [] {}, "inválido"},
        {"wrong root", kDeclaration + "<consSitNFe xmlns=\"" + kNs + "\"><tpAmb>2</tpAmb></consSitNFe>", [] {}, "NFe"},
        {"key of another note number", replace("<nNF>123</nNF>", "<nNF>124</nNF>"), [] {}, "nNF"},
        {"wrong check digit", replace("123456789\"", "123456788\""), [] {}, "Dígito verificador"},
        {"certificate missing", fixture, [&] { fs::rename(certificate, certificate.string() + ".away"); }, "Certificado digital não encontrado"},
        {"certificate expired", fixture,
         [&] {
             fs::rename(certificate.string() + ".away", certificate);
             auto expired = testsupport::MakeCertificate(dir / "expired", -2);
             // Certificate and key are replaced together, so they still form a pair and the expiry
             // is what is left to complain about.
             fs::copy_file(expired.certificate, certificate, fs::copy_options::overwrite_existing);
             fs::copy_file(expired.key, signer.certificate().key, fs::copy_options::overwrite_existing);
         },
         "vencido"},
    };
    const fs::path in = xml / "XML_NFCE123_1.XML";
    const fs::path out = xml / "NFE_ASSINADA123_1.XML";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(in);
        if (c.input) WriteFile(in, *c.input);
        c.prepare();
        // A signed file of an earlier run lies in the way; after a failure it must be gone, or it
        // would be taken for the new note.
        WriteFile(out, "stale signed note");
        Result r = Run(Signer().Word("assina").Word("infNFe").Quoted(in.string()).Quoted(out.string()));
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(r.out.rfind("Erro Fatal\n", 0), 0u) << r.out;
        // 11 is the length of "Erro Fatal" with its line feed, so what is left is the explanation,
        // which must be exactly one line.
        const std::string explanation = r.out.substr(11);
        EXPECT_NE(explanation.find(c.explanation), std::string::npos) << explanation;
        EXPECT_EQ(std::count(explanation.begin(), explanation.end(), '\n'), 1) << explanation;
        EXPECT_FALSE(fs::exists(out));
        // Where the engine reads the report when the signed file is missing.
        EXPECT_EQ(ReadFile(xml / "NFE_ASSINADA123_1.txt"), r.out);
    }
}

TEST_F(SignerStandInTest, BadServiceInputsGiveAFatalReportAndNoAnswer) {
    const fs::path request = xml / "XML_LOTE123_1.XML";
    const fs::path answer = xml / "RetEnvio123_1.xml";
    // Without a request the file is absent, which differs from an empty one. args replaces the
    // whole command line after the program's name, verb included.
    struct Case {
        const char* what;
        std::optional<std::string> request;
        std::vector<std::string> args;  // empty: the usual arguments
        const char* explanation;
    };
    // The argument cases send a request with a wrong root as well, and the explanation must still
    // name the argument: the command line is judged first. A root of the right name outside the
    // national namespace is refused like a wrong one.
    const Case cases[] = {
        {"request missing", std::nullopt, {}, "não encontrado"},
        {"request empty", std::string(""), {}, "vazio"},
        {"request not XML", std::string("isto não é XML"), {}, "inválido"},
        {"wrong root", kDeclaration + "<consSitNFe xmlns=\"" + kNs + "\" versao=\"4.00\"/>", {}, "enviNFe"},
        {"root outside the national namespace", kDeclaration + "<enviNFe versao=\"4.00\"/>", {}, "enviNFe"},
        {"no address", std::string("<x/>"), {"envia", "", "23;4.00", request.string(), answer.string()}, "URL"},
        {"bad state part", std::string("<x/>"), {"envia", "https://x", "CE;4.00", request.string(), answer.string()}, "cUF"},
        {"missing argument", std::string("<x/>"), {"envia", "https://x", "23;4.00", request.string()}, "Uso"},
        {"unknown verb", std::string("<x/>"), {"inutiliza", "https://x"}, "Comando desconhecido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(request);
        if (c.request) WriteFile(request, *c.request);
        CommandLine line = c.args.empty() ? Signer().Word("envia").Quoted("https://x").Quoted("23;4.00").Quoted(request.string()).Quoted(answer.string())
                                          : Signer();
        // Each argument is quoted, so the empty address still arrives as an argument of its own.
        for (const auto& a : c.args) line.Quoted(a);
        Result r = Run(line);
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(r.out.rfind("Erro Fatal\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(c.explanation, 11), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(answer));
    }

    // A batch that is XML of the right kind but breaks the schema is SEFAZ's to refuse.
    WriteFile(request, kDeclaration + "<enviNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><idLote>1</idLote><indSinc>0</indSinc></enviNFe>");
    // Such a batch counts as a clean run: the refusal is an answer in the file, not a fatal
    // report.
    ExpectClean(Service("envia", request, answer));
    EXPECT_EQ(Text(ReadFile(answer), "retEnviNFe/cStat"), "225");
    EXPECT_EQ(testsupport::SchemaErrors(ReadFile(answer), "retEnviNFe_v4.00.xsd"), "");

    // A note altered after signing is refused with 297.
    std::string note = WithQrCode(SignNote());
    note.replace(note.find("<vNF>10.00</vNF>"), 16, "<vNF>11.00</vNF>");
    // Total and payment are changed alike, so the amounts still agree and the signature is what
    // remains to refuse.
    note.replace(note.find("<vPag>10.00</vPag>"), 18, "<vPag>11.00</vPag>");
    ExpectClean(Envia(true, note));
    EXPECT_EQ(Text(Answer("RetEnvio123_1.xml"), "retEnviNFe/protNFe/infProt/cStat"), "297");
}

TEST_F(SignerStandInTest, ScenarioMistakesAreReportedNotGuessed) {
    const std::string cases[] = {
        "* envia autorizar",                 // unknown word
        "* assina processando 2",            // word that does not apply to the verb
        "* envia rejeita",                   // missing status code
        "123 envia autoriza",                // not an access key
        "* inutiliza autoriza",              // unknown verb
    };
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario);
        signer.SetScenario("# ok\n* * ruido-stderr 10\n" + scenario + "\n");
        // None of the wrong lines names "config", yet this run reports them: the scenario is
        // checked as a whole and not only where it applies.
        Result r = Run(Signer().Word("config"));
        EXPECT_TRUE(r.ran);
        ASSERT_EQ(r.out.rfind("Erro Fatal\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("linha 3"), std::string::npos) << r.out;
    }
}

TEST_F(SignerStandInTest, ConfigWritesTheCertificateSectionInTheCurrentFolder) {
    // The program takes the ini file from the folder it is started in. That folder belongs to the
    // whole test process, so it is put back directly after the run, before a check can fail.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    // The old section is spelled [NFe] and the one written is [Nfe], so the replacement has to
    // ignore case. The section of another program must come through byte for byte.
    WriteFile(dir / "Zyn_NFe.ini", "[Outros]\r\nchave=valor\r\n[NFe]\r\nnomeCertificado=ANTIGO\r\n");
    Result r = Run(Signer().Word("config"));
    fs::current_path(before);
    ExpectClean(r);
    const std::string ini = ReadFile(dir / "Zyn_NFe.ini");
    EXPECT_EQ(ini.find("ANTIGO"), std::string::npos);
    EXPECT_EQ(ini.rfind("[Outros]\r\nchave=valor\r\n", 0), 0u) << ini;
    // 7 is the length of "[Nfe]" with CR LF. The pattern must match all that follows, so the
    // section has to be the last one, with its keys in this order and no others.
    const std::string section = ini.substr(ini.find("[Nfe]\r\n") + 7);
    EXPECT_TRUE(std::regex_match(section, std::regex("nomeCertificado=EMPRESA TESTE LTDA:12345678000195\r\n"
                                                     "senhaCertificado=\r\nproxyURL=\r\nproxyUsuario=\r\nproxySenha=\r\n"
                                                     "serieCertificado=[0-9A-F]+\r\n"
                                                     "prazoCertificado=[0-3][0-9]/[01][0-9]/20[0-9]{2} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\r\n")))
        << section;
}

TEST_F(SignerStandInTest, RunsSideBySideTakeTurnsOnTheStore) {
    const std::string note = WithQrCode(SignNote());
    // Written once, before the threads start. Envia would not do here, as it writes the request on
    // each call and uses one answer file for all.
    WriteFile(xml / "XML_LOTE123_1.XML", kDeclaration + "<enviNFe xmlns=\"" + kNs + "\" versao=\"4.00\"><idLote>1</idLote><indSinc>0</indSinc>" + note + "</enviNFe>");
    std::vector<std::thread> threads;
    // Sized in advance, so each thread fills its own element and the vector never moves.
    std::vector<Result> results(6);
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value, because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([&, i] {
            results[i] = Service("envia", xml / "XML_LOTE123_1.XML", xml / ("RetEnvio" + std::to_string(i) + ".xml"));
        });
    }
    for (auto& t : threads) t.join();
    std::set<std::string> receipts;
    for (std::size_t i = 0; i < results.size(); ++i) {
        ExpectClean(results[i]);
        receipts.insert(Text(Answer("RetEnvio" + std::to_string(i) + ".xml"), "retEnviNFe/infRec/nRec"));
    }
    // The same note in six batches must give six different receipts. A number handed out twice
    // would make the set smaller.
    EXPECT_EQ(receipts.size(), results.size());
    const auto store = nlohmann::json::parse(ReadFile(signer.stateFolder() / "store.json"));
    // A run that saved over another's entry would leave fewer batches than answers.
    EXPECT_EQ(store["batches"].size(), results.size());
}
