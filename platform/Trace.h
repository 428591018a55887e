#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// The program's one category for failures it catches and rides over (a table left empty, a
// start-up step skipped): each is written once with qCWarning(lcCaught) and what was caught, so a
// developer can learn why. Silence it with QT_LOGGING_RULES="zd.caught=false".
Q_DECLARE_LOGGING_CATEGORY(lcCaught)

namespace platform {

// What was caught, for the trace: the what() of a std::exception, else a note that it was of another
// type. By default the exception being handled, for catch (...) blocks that have no name for it.
QString caughtText(std::exception_ptr caught = std::current_exception());

// Inside a catch block: writes "<what> failed: <what was caught>" to zd.caught.
void traceCaught(const QString& what);

// Runs a step that may fail without stopping what follows: a step that throws keeps what it had
// not changed and is traced under what ("start-up: reading the settings").
template <typename F>
void tryStep(const QString& what, F&& f) {
    try {
        f();
    } catch (...) {
        traceCaught(what);
    }
}

}  // namespace platform
