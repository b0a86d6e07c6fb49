#pragma once
#include <string>

namespace emission {

// Checks of a cancellation event's values before its request is built.
// Each returns an empty text when the value passes, else its message.

// The receiving body's code: two characters (an IBGE state code, or 90 for
// the national environment).
std::string ValidarCOrgao(const std::string& cOrgao);
// "1" (production) or "2" (homologation).
std::string ValidarTpAmb(const std::string& tpAmb);
// 44 characters.
std::string ValidarChave(const std::string& chave);
// A whole number written in one or two characters.
std::string ValidarSeqEvento(const std::string& seqEvento);
// 16 to 255 characters.
std::string ValidarJustificativa(const std::string& justificativa);
// The signer program lies in the program's folder.
std::string VerificarAssinador();

}  // namespace emission
