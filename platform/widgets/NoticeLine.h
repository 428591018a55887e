#pragma once
// The program's notice (a refusal while a run goes on, a run that waits for the open window) in the
// status line of every top-level window that has one. The person reads it in the window they are
// in, also in one that covers the main window whole.

#include <QString>

class QStatusBar;
class QWidget;

namespace platform {

// The notice for every status line from now on; an empty text clears it.
void showNotice(const QString& text);
QString notice();

// A status line along the foot of `window`, one line of its font high, that shows the notice (the
// one of this moment first), red as the notice's line in the information log. The window places it.
QStatusBar* addNoticeLine(QWidget* window, const QString& objectName);
// One line of the status line's font, with its margins, in pixels.
int noticeLineHeight(const QStatusBar& line);

}  // namespace platform
