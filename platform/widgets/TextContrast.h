#pragma once
// Text that reads on a colour: a cell painted a colour of its own (a due mark, an invalid name)
// keeps its text readable whatever the desktop's palette, light or dark.

#include <QColor>

class QWidget;

namespace platform {

// The contrast of two colours as the accessibility guidelines measure it, from 1 (the same) to 21
// (black on white): the lighter colour's relative luminance plus 0.05 over the darker's.
double contrastRatio(const QColor& a, const QColor& b);

// Black or white, whichever contrasts more with `back`.
QColor readableTextOn(const QColor& back);

// Paints a button a face of its own (a graph colour), its caption in the text that reads on it.
void setButtonFace(QWidget& button, const QColor& face);

}  // namespace platform
