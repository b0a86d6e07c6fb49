#include "devices/danfe/report/impressao_relatorio.h"

#include <mutex>

namespace devices::relatorio {

namespace {
std::mutex mutex;
std::shared_ptr<TImpressaoRelatorio> registrada;
}  // namespace

void DefinirImpressaoRelatorio(std::shared_ptr<TImpressaoRelatorio> impressao) {
    std::lock_guard<std::mutex> l(mutex);
    registrada = std::move(impressao);
}

std::shared_ptr<TImpressaoRelatorio> ImpressaoRelatorio() {
    std::lock_guard<std::mutex> l(mutex);
    return registrada;
}

}  // namespace devices::relatorio
