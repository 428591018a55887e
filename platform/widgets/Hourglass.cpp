/*
 * Remembers the setting in one flag, so a repeated call leaves Qt's stack of override cursors as
 * it is.
 */
#include "platform/widgets/Hourglass.h"

namespace platform {

namespace {
bool g_screenHourglass = false;
}

void setScreenHourglass(bool on) {
    if (on == g_screenHourglass) return;
    g_screenHourglass = on;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform
