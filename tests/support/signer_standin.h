#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A throw-away signing certificate: RSA 2048, self-signed, PEM files.
struct CertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// Writes "certificate.pem" and "key.pem" into `folder`. A negative
// `validDays` gives a certificate that expired that many days ago.
CertificateFiles MakeCertificate(const std::filesystem::path& folder, int validDays = 365,
                                 const std::string& commonName = "EMPRESA TESTE LTDA:12345678000195");

// The signer stand-in set up in a folder (normally the program folder of the
// test): a link to the built program under the signer's name, and beside it
// "signer-standin.ini" pointing at a fresh certificate, the scenario file
// "signer-standin.scenario" and the state folder "signer-standin-state".
class SignerStandIn {
public:
    explicit SignerStandIn(const std::filesystem::path& folder, const std::string& name = "Zyn_Assinatura_NFC-e");

    // The built program itself (NFCE_SIGNER_STANDIN).
    static std::filesystem::path Executable();

    const std::filesystem::path& program() const { return program_; }
    const std::filesystem::path& folder() const { return folder_; }
    const CertificateFiles& certificate() const { return certificate_; }
    std::filesystem::path stateFolder() const { return folder_ / "signer-standin-state"; }

    // Replaces the scenario (lines "<chave|*> <verbo|*> <palavra> [argumentos]").
    void SetScenario(const std::string& text) const;

    // Every run so far, oldest first: the arguments after the program.
    std::vector<std::vector<std::string>> Invocations() const;

    // The processes started through this folder's link that still run (a
    // late answer's writer among them).
    int Running() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path program_;
    CertificateFiles certificate_;
};

// Empty when the XML text is valid against the schema file (a name in
// data/schemas, e.g. "retEnviNFe_v4.00.xsd"), else the first problem.
std::string SchemaErrors(const std::string& xml, const std::string& schemaName);

}  // namespace testsupport
