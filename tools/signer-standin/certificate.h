#pragma once
#include <ctime>
#include <filesystem>
#include <string>

namespace standin {

namespace fs = std::filesystem;

struct Settings;

// The signing certificate and its key, checked before any use: both files
// readable, the key belonging to the certificate, today within its validity.
class Certificate {
public:
    static Certificate Load(const Settings& settings);

    const fs::path& CertificateFile() const { return certificateFile_; }
    const fs::path& KeyFile() const { return keyFile_; }
    const std::string& CommonName() const { return commonName_; }
    const std::string& SerialHex() const { return serialHex_; }
    std::time_t NotAfter() const { return notAfter_; }

private:
    fs::path certificateFile_;
    fs::path keyFile_;
    std::string commonName_;
    std::string serialHex_;
    std::time_t notAfter_ = 0;
};

// "dd/mm/yyyy hh:nn:ss" in local time.
std::string LocalDateTimeText(std::time_t moment);

}  // namespace standin
