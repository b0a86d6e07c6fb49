#include "foundation/util/modulo.h"

#include <mutex>

namespace foundation {
namespace {
std::mutex g_mutex;
std::string g_codigo;
}  // namespace

std::string CodigoModulo() {
    std::lock_guard lock(g_mutex);
    return g_codigo;
}

void DefinirCodigoModulo(const std::string& codigo) {
    std::lock_guard lock(g_mutex);
    g_codigo = codigo;
}

}  // namespace foundation
