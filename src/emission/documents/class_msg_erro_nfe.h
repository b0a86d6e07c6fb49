#pragma once
#include <string>

namespace emission {

// Turns a schema-validation message of a signed note into a list of hints
// for the operator, chosen by key words found in the message.
class TClassMsgErroNFe {
public:
    TClassMsgErroNFe() = default;

    // The hint text when a key word applies, else the message followed by "\r\n".
    // `semNomeCampo` leaves the generic field wording out of the pattern hint.
    std::string TratarMensagem(const std::string& mensagem, bool semNomeCampo);

    // The text of a failure of the schema check (FValidarXML): when the
    // validator names the element it refused, that element with its reason
    // and position (the hints would be chosen from every word of the note's
    // line); otherwise as TratarMensagem.
    std::string TratarFalhaSchema(const std::string& falha, bool semNomeCampo);

    // True when at least one hint applies; `mensagem` then becomes the hint
    // text, otherwise the upper-cased message.
    bool MontarDicas(std::string& mensagem) const;

private:
    bool semNomeCampo_ = false;
};

}  // namespace emission
