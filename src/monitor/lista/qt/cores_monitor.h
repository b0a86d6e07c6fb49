#pragma once
#include <QColor>

namespace monitor::qt {

// A colour written as the window toolkit's integer: 0x00BBGGRR.
inline QColor CorBGR(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace monitor::qt
