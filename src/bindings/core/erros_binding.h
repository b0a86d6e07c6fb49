#pragma once
#include <string>

// The system's one exception type is header-only, so the bindings reach it
// without linking foundation: they stand on pugixml alone.
#include "foundation/util/errors.h"

namespace bindings {

// Failures of the typed XML readers. Each kind has its own type so that a
// caller can tell them apart; all carry the reader's own text.

// The file is missing, unreadable or not well-formed XML (the parser's text).
class ErroLeituraXml : public foundation::Erro {
public:
    using foundation::Erro::Erro;
};

// The document element is not the one the binding reads.
class ErroInterfaceNaoSuportada : public foundation::Erro {
public:
    ErroInterfaceNaoSuportada() : foundation::Erro("Interface not supported") {}
};

// A text read or write on an element holding element children, a comment
// or several nodes.
class ErroTextoUnico : public foundation::Erro {
public:
    ErroTextoUnico() : foundation::Erro("Element does not contain a single text node") {}
};

// A typed read of an empty or absent element ("Null"), or of a text that is
// not a 32-bit whole number ("OleStr" into "Integer").
class ErroConversaoValor : public foundation::Erro {
public:
    ErroConversaoValor(const std::string& origem, const std::string& destino)
        : foundation::Erro("Could not convert variant of type (" + origem + ") into type (" + destino + ")") {}
};

// A list item asked for outside the list.
class ErroIndiceLista : public foundation::Erro {
public:
    explicit ErroIndiceLista(int indice)
        : foundation::Erro("List index out of bounds (" + std::to_string(indice) + ")") {}
};

}  // namespace bindings
