#pragma once
// The hourglass pointer while a step runs: shown by the constructor, taken back by the destructor.

#include <QCursor>
#include <QGuiApplication>

namespace platform {

class Hourglass {
public:
    Hourglass() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// The screen's pointer as a program-wide setting that a later step sets back (the splash sets
// the hourglass, the main window's start-up the arrow): never stacks more than one.
void setScreenHourglass(bool on);

}  // namespace platform
