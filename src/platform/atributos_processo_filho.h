#pragma once
#include <spawn.h>

namespace platform {

// posix_spawn attributes that start a child with the signal state of a
// fresh process: nothing blocked (the monitor blocks SIGTERM and SIGINT in
// all its threads, and a child would inherit that mask through exec) and
// the default action for the signals that ask a program to end or that a
// parent commonly ignores. `flags` adds spawn flags (a process group).
class AtributosProcessoFilho {
public:
    explicit AtributosProcessoFilho(short flags = 0);
    ~AtributosProcessoFilho();
    AtributosProcessoFilho(const AtributosProcessoFilho&) = delete;
    AtributosProcessoFilho& operator=(const AtributosProcessoFilho&) = delete;

    posix_spawnattr_t* get() { return &atributos_; }

private:
    posix_spawnattr_t atributos_;
};

}  // namespace platform
