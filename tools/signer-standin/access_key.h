#pragma once
#include <string>

#include <pugixml.hpp>

namespace standin {

// Modulo-11 check digit of the first 43 digits of an access key.
char KeyCheckDigit(const std::string& first43);

bool IsDigits(const std::string& text, std::size_t length);

// Empty when the access key in infNFe's Id is well formed, has the right
// check digit and agrees with the note's own fields (cUF, year and month of
// dhEmi, issuer CNPJ/CPF, mod, serie, nNF, tpEmis, cNF, cDV); else what is wrong.
std::string NoteKeyProblem(const pugi::xml_node& infNFe);

// The same for an event: Id = "ID" + tpEvento + chNFe + nSeqEvento (2 digits).
std::string EventIdProblem(const pugi::xml_node& infEvento);

// A different, well-formed key of the same issuer (cNF changed, new check digit).
std::string AnotherKey(const std::string& key);

}  // namespace standin
