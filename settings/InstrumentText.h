#pragma once
// Whether a text can go to the instrument as it stands: the instrument keeps a fixed number of
// bytes per text field in its code page, ends a frame at certain control characters and separates
// the fields of its replies with commas, so a text that is too wide, holds a control character or
// a comma, or has no form in the code page is refused before anything is sent. What passes reads
// back from the instrument as it was written.

#include <QString>

namespace InstrumentText {

enum class Problem { None, TooWide, ControlCharacter, NotInCodePage, FieldSeparator };

// The first problem of the text for a field of width bytes in the instrument's code page.
Problem Check(const QString& text, int width);

// A short English description of a problem, for the serial log.
QString Describe(Problem problem);

}  // namespace InstrumentText
