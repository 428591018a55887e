/*
 * Turns a caught exception into readable text by rethrowing it and matching its type, and writes
 * that text to a log category that by default shows warnings and worse.
 */
#include "Trace.h"

Q_LOGGING_CATEGORY(lcCaught, "zd.caught", QtWarningMsg)

namespace platform {

QString caughtText(std::exception_ptr caught) {
    if (!caught) return QStringLiteral("nothing was thrown");
    try {
        std::rethrow_exception(caught);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an exception of another type than std::exception");
    }
}

void traceCaught(const QString& what) {
    qCWarning(lcCaught).noquote() << what << "failed:" << caughtText();
}

}  // namespace platform
