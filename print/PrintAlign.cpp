#include "print/PrintAlign.h"

#include "platform/VbFormat.h"

namespace PrintAlign {

double CellTextStart(double left, double right, int code, const QString& text, double textWidth) {
    const double w = right - left;
    const bool numeric = platform::isNumeric(platform::trimBlanks(text));
    if (code == 3) code = numeric ? 2 : 1;
    if (code == 4) code = numeric || text.contains(QLatin1String("---")) ? 1 : 0;
    switch (code) {
        case 1:
            return left + (w - textWidth) / 2;
        case 2:
            return left + (w - textWidth) - 0.2 * w;
        default:
            return left;
    }
}

}  // namespace PrintAlign
