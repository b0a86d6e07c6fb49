/*
 * Keeps one mutex-guarded map from upper-cased class name to property table, filled by
 * registration and read by lookup.
 */
#include "foundation/json/registro_classes.h"

#include <map>
#include <mutex>

#include "foundation/util/texto.h"

namespace foundation {

namespace {

struct Registro {
    std::mutex mutex;
    // Tables are not owned: each must outlive its entry.
    std::map<std::string, const PropertyTable*> classes;  // upper-cased name
};

// Built on the first call, so registration during static initialization works in whatever order
// source files start.
Registro& Global() {
    static Registro registro;
    return registro;
}

}  // namespace

void TRegistroClasses::Registrar(const PropertyTable& tabela) {
    auto& r = Global();
    std::lock_guard lock(r.mutex);
    r.classes.emplace(UpperCase(tabela.class_name()), &tabela);
}

void TRegistroClasses::Remover(const std::string& nome) {
    auto& r = Global();
    std::lock_guard lock(r.mutex);
    r.classes.erase(UpperCase(nome));
}

const PropertyTable* TRegistroClasses::Encontrar(const std::string& nome) {
    auto& r = Global();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(UpperCase(nome));
    return it == r.classes.end() ? nullptr : it->second;
}

std::vector<std::string> TRegistroClasses::Nomes() {
    auto& r = Global();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> nomes;
    // Sorted by upper-cased key, but spelled as the table gives the name.
    for (const auto& [chave, tabela] : r.classes) nomes.push_back(tabela->class_name());
    return nomes;
}

}  // namespace foundation
