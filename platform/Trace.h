#pragma once

#include <QLoggingCategory>

// The program's one category for failures it catches and rides over (a table left empty, a
// start-up step skipped): each is written once with qCWarning(lcCaught) and what was caught, so a
// developer can learn why. Silence it with QT_LOGGING_RULES="zd.caught=false".
Q_DECLARE_LOGGING_CATEGORY(lcCaught)
