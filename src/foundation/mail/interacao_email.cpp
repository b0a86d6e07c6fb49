/*
 * Keeps the process's settings dialog function behind a mutex; the getter returns a copy, so the
 * dialog runs without holding the lock.
 */
#include "foundation/mail/interacao_email.h"

#include <mutex>

namespace foundation::mail {
namespace {

std::mutex g_mutex;
ExibidorConfiguracaoEmail g_exibidor;

}  // namespace

void DefinirExibidorConfiguracaoEmail(ExibidorConfiguracaoEmail exibidor) {
    std::lock_guard lock(g_mutex);
    g_exibidor = std::move(exibidor);
}

ExibidorConfiguracaoEmail GetExibidorConfiguracaoEmail() {
    std::lock_guard lock(g_mutex);
    return g_exibidor;
}

}  // namespace foundation::mail
