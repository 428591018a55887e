#include "print/PrintAlign.h"

#include <algorithm>
#include <limits>

#include "platform/VbFormat.h"

namespace PrintAlign {

namespace {

// Codes 3 and 4 decide by the text between the three plain ones.
int resolvedCode(int code, const QString& text) {
    const bool numeric = platform::isNumeric(platform::trimBlanks(text));
    if (code == 3) return numeric ? 2 : 1;
    if (code == 4) return numeric || text.contains(QLatin1String("---")) ? 1 : 0;
    return code;
}

}  // namespace

double CellTextStart(double left, double right, int code, const QString& text, double textWidth) {
    const double w = right - left;
    switch (resolvedCode(code, text)) {
        case 1:
            return left + (w - textWidth) / 2;
        case 2:
            return left + (w - textWidth) - 0.2 * w;
        default:
            return left;
    }
}

std::vector<double> CellRooms(const std::vector<double>& edges, const std::vector<int>& codes,
                              const QStringList& texts, const std::vector<double>& widths, double pageWidth) {
    const size_t n = size_t(texts.size());
    std::vector<double> rooms(n, 0);
    bool textBefore = false;
    for (size_t i = 0; i < n; ++i) {
        if (texts[qsizetype(i)].isEmpty()) continue;
        // Empty columns belong to the text on their left; before the first text nothing is taken.
        const double lo = textBefore ? edges[i] : 0;
        size_t next = i + 1;
        while (next < n && texts[qsizetype(next)].isEmpty()) ++next;
        // A next text too wide for its column is made to fit it, so it never starts left of it.
        const double hi =
            (next < n ? std::max(edges[next], CellTextStart(edges[next], edges[next + 1], codes[next],
                                                            texts[qsizetype(next)], widths[next]))
                      : pageWidth) -
            kCellGap;
        textBefore = true;

        const double left = edges[i], right = edges[i + 1], w = right - left;
        double room = std::numeric_limits<double>::max();
        switch (resolvedCode(codes[i], texts[qsizetype(i)])) {
            case 1: {
                const double centre = left + w / 2;
                room = 2 * std::min(centre - lo, hi - centre);
                break;
            }
            case 2:
                // The end stays at 80 % of the column; only the start moves.
                room = left + 0.8 * w - lo;
                break;
            default:
                room = hi - left;
                break;
        }
        rooms[i] = std::max(room, 0.0);
    }
    return rooms;
}

double FittedSize(double points, double textWidth, double room) {
    if (textWidth <= room || textWidth <= 0) return points;
    return points * room / textWidth;
}

}  // namespace PrintAlign
