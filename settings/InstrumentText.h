#pragma once
// Whether a text can go to the instrument as it stands: the instrument keeps a fixed number of
// bytes per text field in its code page and ends a frame at certain control characters, so a text
// that is too wide, holds a control character or has no form in the code page is refused before
// anything is sent.

#include <QString>

namespace InstrumentText {

enum class Problem { None, TooWide, ControlCharacter, NotInCodePage };

// The first problem of the text for a field of width bytes in the instrument's code page.
Problem Check(const QString& text, int width);

// A short English description of a problem, for the serial log.
QString Describe(Problem problem);

}  // namespace InstrumentText
