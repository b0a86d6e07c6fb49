#include "monitor/politica_memoria.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace monitor {

namespace {
std::atomic<bool> g_aplicada{false};
}

// Qt's PDF writer compresses every stream through two buffers of a fixed
// 10 MB, whatever the page holds. Under glibc's defaults those buffers are
// mapped, or extend the heap's top and are given back when freed: every
// DANFE pays for growing the heap, faulting its pages in and unmapping them
// (a TLB flush on every CPU the process's threads ran on). Blocks below
// 32 MB stay on the heap and up to 64 MB of free top is kept, so the next
// DANFE reuses the same pages; only the pages a PDF touches (a few hundred
// KB) stay resident. Setting the mmap threshold also turns glibc's dynamic
// threshold off, so the policy is the same from the first DANFE on.
void AplicarPoliticaMemoria() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    g_aplicada = true;
#endif
}

// The 64 MB of free top that the policy keeps would otherwise hold a list
// reload's freed rows and temporaries resident for the program's life; the
// next DANFE grows the heap once more and keeps it again.
void DevolverMemoriaLivre() {
#if defined(__GLIBC__)
    if (g_aplicada) ::malloc_trim(0);
#endif
}

}  // namespace monitor
