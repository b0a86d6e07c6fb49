/*
 * Turns the message loop when the UI header is found at compile time; otherwise does nothing.
 */
#include "emission/sefaz/processar_mensagens.h"

#if __has_include("foundation/ui/pending_events.h")
#include "foundation/ui/pending_events.h"
#define NFCE_TEM_EVENTOS_PENDENTES 1
#endif

namespace emission {

void ProcessarMensagensPendentes() {
#ifdef NFCE_TEM_EVENTOS_PENDENTES
    foundation::ui::ProcessPendingEvents();
#endif
}

}  // namespace emission
