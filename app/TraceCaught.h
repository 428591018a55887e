#pragma once
// The shell's one way to write a failure it catches and rides over: once, to zd.caught, with what
// was caught.

#include <QString>

#include <exception>

#include "platform/Trace.h"

// Inside a catch block: writes "<what> failed: <reason>", the reason where the exception gives one.
inline void traceCaught(const QString& what) {
    try {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcCaught).noquote() << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcCaught).noquote() << what << "failed";
    }
}
