#pragma once
// Colours as settings and code hold them (R + 256 G + 65536 B), turned into QColor in one place.

#include <QColor>

namespace platform {

constexpr long vbRgb(int r, int g, int b) {
    return long(r) + 256L * g + 65536L * b;
}

inline QColor toQColor(long vb) {
    return QColor(int(vb & 0xFF), int((vb >> 8) & 0xFF), int((vb >> 16) & 0xFF));
}
inline long fromQColor(const QColor& c) {
    return vbRgb(c.red(), c.green(), c.blue());
}

}  // namespace platform
