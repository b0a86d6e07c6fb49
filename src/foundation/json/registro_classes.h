#pragma once
// The process-wide class registry: classes mapped by property table,
// registered by name at start so that code holding only a class name (a
// JSON message's type, a nested object's "T" + property name) can find the
// class's table and make instances of it. Names match without regard to
// case; a name registered twice keeps its first class.
#include <string>
#include <vector>

#include "foundation/database/property_table.h"

namespace foundation {

class TRegistroClasses {
public:
    static void Registrar(const PropertyTable& tabela);
    static void Remover(const std::string& nome);
    // The class of that name; null when none is registered.
    static const PropertyTable* Encontrar(const std::string& nome);
    static std::vector<std::string> Nomes();
};

}  // namespace foundation
