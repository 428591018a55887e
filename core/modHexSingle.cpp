#include "core/modHexSingle.h"

#include <bit>
#include <cstdint>

namespace modHexSingle {

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

}  // namespace

float HexToSingle(const QString& hex) {
    std::uint32_t bits = 0;
    for (int pair = 0; pair < 4; ++pair) {
        // A pair cut short by the end of the text still counts as its one digit; an empty one is an error.
        const QString digits = hex.mid(pair * 2, 2);
        if (digits.isEmpty()) throw HexFieldError("Too short for a hexadecimal single: " + hex.toStdString());
        std::uint32_t byte = 0;
        for (const QChar c : digits) {
            const int value = hexDigit(c);
            if (value < 0) throw HexFieldError("Not a hexadecimal single: " + hex.toStdString());
            byte = byte * 16 + std::uint32_t(value);
        }
        bits = (bits << 8) | byte;
    }
    return std::bit_cast<float>(bits);
}

}  // namespace modHexSingle
