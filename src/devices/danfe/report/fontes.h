#pragma once
#include <QFont>

#include "devices/danfe/report/relatorio.h"

namespace devices::relatorio {

// The Qt font of a layout font at `pontosPorMm` device units per
// millimetre. Arial, Arial Narrow, Arial Black and Times New Roman are
// always drawn with the metric-compatible Liberation faces, registered from
// their files, so that layouts come out alike on every machine whatever
// its font configuration.
QFont FonteQt(const Fonte& fonte, double pontosPorMm);

}  // namespace devices::relatorio
