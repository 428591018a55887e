#pragma once
// What the person's hand sends a window (mouse, keys, wheel, tablet, touch, drag and drop): the events
// a lock of a page or of the start drops, so nothing is acted on that the person aimed at a moment
// when nothing may answer.

#include <QEvent>

namespace platform {

bool isPersonsInput(QEvent::Type type);

}  // namespace platform
