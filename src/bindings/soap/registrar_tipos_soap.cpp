/*
 * Registers the unit texts, then the JSON classes, under one once_flag; if a text raises an error,
 * the flag stays unset and the next call starts over.
 */
#include "bindings/soap/registrar_tipos_soap.h"

#include <cstdlib>
#include <mutex>

#include "bindings/soap/class_json_stone.h"
#include "bindings/soap/unidade_soap.h"
#include "bindings/soap/unidades/unidades_soap.h"

namespace bindings::soap {

void RegistrarTiposSoap() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        for (const char* texto : unidades::TextosUnidades()) RegistrarUnidadeSoap(texto);
        RegistrarClassesJsonStone();
        std::atexit(RemoverClassesJsonStone);
    });
}

}  // namespace bindings::soap
