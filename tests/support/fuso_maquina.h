#pragma once
// The machine's time zone (TZ) set for the life of the object, then put
// back: a test of a shop whose zone is not the machine's.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testsupport {

class FusoMaquina {
public:
    // A POSIX TZ text: "UTC0", "<-03>3" (three hours west of UTC).
    explicit FusoMaquina(const std::string& tz) {
        if (const char* atual = std::getenv("TZ")) anterior_ = atual;
        ::setenv("TZ", tz.c_str(), 1);
        ::tzset();
    }
    ~FusoMaquina() {
        if (anterior_)
            ::setenv("TZ", anterior_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    FusoMaquina(const FusoMaquina&) = delete;
    FusoMaquina& operator=(const FusoMaquina&) = delete;

private:
    std::optional<std::string> anterior_;
};

}  // namespace testsupport
