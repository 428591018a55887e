#pragma once
// What the files of the main window share; not for other callers.

#include <utility>

#include "app/frmMain.h"
#include "platform/Trace.h"
#include "platform/widgets/Shape.h"
#include "platform/widgets/VbColor.h"

namespace frmMainDetail {

// Start-up treats every step as optional: a step that fails keeps its defaults and the next runs.
// what names the step for zd.caught ("start-up: reading the settings").
template <typename F>
void step(const QString& what, F&& f) {
    platform::tryStep(what, std::forward<F>(f));
}

inline void showLamp(platform::Shape* lamp, const frmMain::LampColor& colour) {
    lamp->setBackColor(platform::toQColor(colour.Fill));
    lamp->setBorderColor(platform::toQColor(colour.Border));
}

}  // namespace frmMainDetail
