/*
 * Loads the signing certificate and its private key from PEM files and refuses a pair that cannot
 * be used. Load picks the files, reads both, checks that they belong together and that the current
 * time is within the validity, and only then copies out the name and serial number. Each failed
 * check throws Fatal, so a caller that gets a Certificate back has one that passed them. The
 * OpenSSL objects live only during Load; the result holds paths and plain values.
 */
#include "certificate.h"

#include <cstdio>
#include <memory>

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "fatal.h"
#include "settings.h"

namespace standin {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen does not reach
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

std::unique_ptr<std::FILE, FileCloser> Open(const fs::path& file) {
    std::error_code ec;
    // The error_code form does not throw, so a missing or unreachable path ends in this message. A
    // directory is refused here too, since fopen can succeed on one.
    if (!fs::is_regular_file(file, ec)) throw Fatal("Certificado digital não encontrado: " + file.string());
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
    if (!f) throw Fatal("Não foi possível ler o certificado digital: " + file.string());
    return f;
}

// ASN1_TIME_to_tm yields UTC, hence timegm and not mktime. A time that cannot be converted gives
// 0.
std::time_t ToTime(const ASN1_TIME* time) {
    std::tm tm{};
    if (ASN1_TIME_to_tm(time, &tm) != 1) return 0;
    return timegm(&tm);
}

}  // namespace

std::string LocalDateTimeText(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
    return text;
}

Certificate Certificate::Load(const Settings& settings) {
    if (settings.certificate.empty()) {
        throw Fatal("Certificado digital não configurado (SIGNER_STANDIN_CERT ou certificate= em signer-standin.ini).");
    }
    Certificate c;
    c.certificateFile_ = settings.certificate;
    // Without a key file of its own, the key is looked for in the certificate file. That file is
    // opened a second time and read from its start, so the order of the two PEM blocks does not
    // matter.
    c.keyFile_ = settings.key.empty() ? settings.certificate : settings.key;

    std::unique_ptr<X509, X509Free> x509;
    {
        auto f = Open(c.certificateFile_);
        x509.reset(PEM_read_X509(f.get(), nullptr, nullptr, nullptr));
    }
    if (!x509) throw Fatal("Certificado digital inválido: " + c.certificateFile_.string());
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    {
        auto f = Open(c.keyFile_);
        // With no password callback, OpenSSL's default one asks for the passphrase on the terminal
        // when the key is encrypted.
        key.reset(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
    }
    if (!key) throw Fatal("Chave privada do certificado digital inválida: " + c.keyFile_.string());
    if (X509_check_private_key(x509.get(), key.get()) != 1) {
        throw Fatal("A chave privada não pertence ao certificado digital: " + c.keyFile_.string());
    }

    // Set before the expiry test because its message prints the date.
    c.notAfter_ = ToTime(X509_get0_notAfter(x509.get()));
    if (X509_cmp_current_time(X509_get0_notAfter(x509.get())) < 0) {
        throw Fatal("Certificado digital vencido em " + LocalDateTimeText(c.notAfter_) + ".");
    }
    if (X509_cmp_current_time(X509_get0_notBefore(x509.get())) > 0) {
        throw Fatal("Certificado digital ainda não é válido: " + c.certificateFile_.string());
    }

    // Stays empty when the subject has no common name; a longer name is cut to 255 bytes.
    char name[256] = "";
    X509_NAME_get_text_by_NID(X509_get_subject_name(x509.get()), NID_commonName, name, sizeof name);
    c.commonName_ = name;
    if (BIGNUM* serial = ASN1_INTEGER_to_BN(X509_get0_serialNumber(x509.get()), nullptr)) {
        if (char* hex = BN_bn2hex(serial)) {
            c.serialHex_ = hex;
            OPENSSL_free(hex);
        }
        BN_free(serial);
    }
    return c;
}

}  // namespace standin
