/*
 * Fills the spawn attributes in the constructor and destroys them with the object. Both signal
 * flags are added to the caller's flags, because posix_spawn ignores the empty mask and the
 * default-action set unless they are set.
 */
#include "platform/atributos_processo_filho.h"

#include <csignal>
#include <initializer_list>

namespace platform {

AtributosProcessoFilho::AtributosProcessoFilho(short flags) {
    posix_spawnattr_init(&atributos_);
    posix_spawnattr_setflags(&atributos_, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    sigset_t nenhum;
    sigemptyset(&nenhum);
    posix_spawnattr_setsigmask(&atributos_, &nenhum);
    sigset_t padrao;
    sigemptyset(&padrao);
    for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&padrao, s);
    posix_spawnattr_setsigdefault(&atributos_, &padrao);
}

AtributosProcessoFilho::~AtributosProcessoFilho() { posix_spawnattr_destroy(&atributos_); }

}  // namespace platform
