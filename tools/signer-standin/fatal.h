#pragma once
#include <stdexcept>
#include <string>

namespace standin {

// A failure the program reports the way callers read it: a line holding
// "Erro Fatal" on standard output, then (when there is one) a line with the
// explanation.
class Fatal : public std::runtime_error {
public:
    explicit Fatal(const std::string& explanation) : std::runtime_error(explanation) {}
    std::string Explanation() const { return what(); }
};

// The report as printed: "Erro Fatal" and the explanation, one a line.
inline std::string FatalReport(const std::string& explanation) {
    std::string text = "Erro Fatal\n";
    if (!explanation.empty()) text += explanation + "\n";
    return text;
}

}  // namespace standin
