/*
 * Prepares an isolated signer for a test and checks XML against schemas. The constructor links the
 * built program under the signer's name, makes a self-signed certificate and writes settings that
 * name the certificate, scenario and state paths. After that a test steers the signer by rewriting
 * the scenario file, reads the argument lists back from a log in the state folder, and finds live
 * processes through /proc. Schema validation stands apart: it keeps loaded schemas in a cache for
 * the whole process and returns the first problem as text.
 */
#include "support/signer_standin.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <nlohmann/json.hpp>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "support/temp_dir.h"

namespace testsupport {

namespace {

// These deleters let unique_ptr own the C handles, so they are released also when a later step
// throws.
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The handle owns the file: leaving the caller's scope flushes and closes it. An existing file is
// emptied, and a failed open throws, so the result is never null.
std::unique_ptr<std::FILE, FileClose> OpenForWriting(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, FileClose> f(std::fopen(file.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot write " + file.string());
    return f;
}

// Error callback for libxml2; `data` is the std::string registered with it, which must outlive the
// parse or validation. Once the string is filled, later errors are ignored.
void KeepFirstError(void* data, xmlErrorPtr error) {
    auto* first = static_cast<std::string*>(data);
    if (first->empty() && error && error->message) {
        *first = "line " + std::to_string(error->line) + ": " + error->message;
        while (!first->empty() && first->back() == '\n') first->pop_back();
    }
}

}  // namespace

CertificateFiles MakeCertificate(const std::filesystem::path& folder, int validDays, const std::string& commonName) {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_RSA_gen(2048));
    std::unique_ptr<X509, X509Free> x509(X509_new());
    if (!key || !x509) throw std::runtime_error("cannot create a certificate");
    // X.509 versions are encoded from zero, so 2 means version 3.
    X509_set_version(x509.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the number positive in a signed 64-bit integer: a first byte of
    // 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    long long serialNumber = 0;
    for (unsigned char b : serial) serialNumber = (serialNumber << 8) | b;
    ASN1_INTEGER_set_int64(X509_get_serialNumber(x509.get()), serialNumber);
    const long day = 24L * 3600;
    if (validDays >= 0) {
        // Starting an hour back makes the certificate valid at once, even for a clock that is
        // slightly behind.
        X509_gmtime_adj(X509_getm_notBefore(x509.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x509.get()), validDays * day);
    } else {
        // The start moves back as well, so it stays before the end: -10 gives a span from 375 days
        // ago to 10 days ago.
        X509_gmtime_adj(X509_getm_notBefore(x509.get()), (validDays - 365) * day);
        X509_gmtime_adj(X509_getm_notAfter(x509.get()), validDays * day);
    }
    X509_set_pubkey(x509.get(), key.get());
    X509_NAME* name = X509_get_subject_name(x509.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // Issuer equal to subject, together with signing by the certificate's own key, makes it
    // self-signed.
    X509_set_issuer_name(x509.get(), name);
    // The signature covers the fields set above, so they must be complete by now; a later change
    // would invalidate it.
    if (X509_sign(x509.get(), key.get(), EVP_sha256()) == 0) throw std::runtime_error("cannot sign the certificate");

    std::filesystem::create_directories(folder);
    CertificateFiles files{folder / "certificate.pem", folder / "key.pem"};
    {
        auto f = OpenForWriting(files.certificate);
        PEM_write_X509(f.get(), x509.get());
    }
    {
        auto f = OpenForWriting(files.key);
        // No cipher is given, so the key is written unencrypted and can be read without a
        // passphrase.
        PEM_write_PrivateKey(f.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    }
    return files;
}

// The path is compiled in. In a build without it this throws, and so does the SignerStandIn
// constructor.
std::filesystem::path SignerStandIn::Executable() {
#ifdef NFCE_SIGNER_STANDIN
    return NFCE_SIGNER_STANDIN;
#else
    throw std::runtime_error("the signer stand-in is not part of this build");
#endif
}

SignerStandIn::SignerStandIn(const std::filesystem::path& folder, const std::string& name)
    : folder_(folder), program_(folder / name) {
    std::filesystem::create_directories(folder_);
    std::error_code ec;
    // create_symlink fails when the name exists, so a link left by an earlier object goes first.
    // An error here is not raised; it would show in the next call.
    std::filesystem::remove(program_, ec);
    std::filesystem::create_symlink(Executable(), program_);
    certificate_ = MakeCertificate(folder_ / "signer-standin-certificate");
    WriteFile(folder_ / "signer-standin.ini",
              "[standin]\ncertificate=" + certificate_.certificate.string() + "\nkey=" + certificate_.key.string() +
                  "\nscenario=" + (folder_ / "signer-standin.scenario").string() + "\nstate=" + stateFolder().string() + "\n");
    // Also clears a scenario left in the folder by an earlier object.
    SetScenario("");
}

void SignerStandIn::SetScenario(const std::string& text) const { WriteFile(folder_ / "signer-standin.scenario", text); }

// Each log line is a JSON array of strings. A log that does not exist yet gives an empty list; a
// line that is not valid JSON throws.
std::vector<std::vector<std::string>> SignerStandIn::Invocations() const {
    std::vector<std::vector<std::string>> runs;
    std::ifstream in(stateFolder() / "invocations.log");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) runs.push_back(nlohmann::json::parse(line).get<std::vector<std::string>>());
    }
    return runs;
}

int SignerStandIn::Running() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Only the folder is made canonical. Resolving the whole path would follow the link to the
    // built program, and processes started through another folder's link could no longer be told
    // apart.
    const fs::path link = fs::weakly_canonical(folder_, ec) / program_.filename();
    int running = 0;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream cmdline(it->path() / "cmdline", std::ios::binary);
        // The arguments in cmdline end with NUL bytes, so this reads just the first: the path the
        // process was started with.
        std::string first;
        if (!cmdline || !std::getline(cmdline, first, '\0') || first.empty()) continue;  // none: a zombie
        const fs::path started(first);
        std::error_code other;
        // The name is compared first, so the folder is resolved only for likely matches.
        if (started.filename() == program_.filename() &&
            fs::weakly_canonical(started.parent_path(), other) / started.filename() == link)
            ++running;
    }
    return running;
}

std::string SchemaErrors(const std::string& xml, const std::string& schemaName) {
    // Parsed once per schema and kept for the process: the NF-e layout is large.
    // (Never destroyed: they stay reachable until the process ends.)
    static std::mutex mutex;
    static auto& schemas = *new std::map<std::string, xmlSchemaPtr>;
    const std::string schemaFile = std::string(NFCE_XSD_DIR) + "/" + schemaName;
    std::string problem;
    xmlSchemaPtr schema = nullptr;
    {
        // Held while parsing too, so two threads asking for the same schema do not load it twice.
        // Validation runs after the lock is released, with a context of its own per call.
        std::lock_guard lock(mutex);
        auto it = schemas.find(schemaFile);
        if (it == schemas.end()) {
            xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaFile.c_str());
            xmlSchemaSetParserStructuredErrors(parser, KeepFirstError, &problem);
            schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
            // A failed load is not cached; the next call tries again.
            if (!schema) return "cannot load schema " + schemaFile + ": " + problem;
            schemas[schemaFile] = schema;
        } else {
            schema = it->second;
        }
    }
    // NONET forbids network access while parsing. The other two flags silence libxml2's own
    // output; the message is fetched from xmlGetLastError below.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        problem = std::string("not well-formed: ") + (e && e->message ? e->message : "");
    } else {
        xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(validator, KeepFirstError, &problem);
        // A result other than 0 is a failure. The fallback text covers one that reported no
        // message, since an empty string would mean valid.
        if (xmlSchemaValidateDoc(validator, doc) != 0 && problem.empty()) problem = "invalid";
        xmlSchemaFreeValidCtxt(validator);
        xmlFreeDoc(doc);
    }
    return problem;
}

}  // namespace testsupport
