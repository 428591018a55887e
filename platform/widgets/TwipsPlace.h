#pragma once
// Placing widgets in twips. The twips a widget was given are kept on the widget, so a layout that
// reads a control back sees exactly what it set (no drift from rounding to pixels); a widget that
// was moved in pixels since is read from its pixel geometry.

#include <QWidget>

#include "platform/widgets/Twips.h"

namespace platform {

void setTwipsGeometry(QWidget* w, const TwipsRect& r);
void setTwipsGeometry(QWidget* w, double left, double top, double width, double height);
TwipsRect twipsGeometry(const QWidget* w);

// Sizes a label, check box or button to its text at its current font (a label "sized to its text").
void autoSizeTwips(QWidget* w);

// The object name of element index of a control array: "cmdDown(0)".
QString arrayName(const char* name, int index);

}  // namespace platform
