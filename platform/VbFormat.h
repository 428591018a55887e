#pragma once
// The formatting and number rules of the original runtime that stored files, exports and
// the instrument's texts depend on: date patterns, numeric patterns, rounding, numeric tests.

#include <QString>

#include "platform/OleDate.h"

namespace platform {

// Date patterns built from yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s (case-insensitive; "mm"
// right after an hour means minutes) with every other character literal. "General Date" is the
// date "yyyy/mm/dd" and the time "h:nn:ss", either left out when it is zero. "Medium Date" is
// "yy/mm/dd" with the Japanese interface and "dd-Mmm-yy" (English month abbreviation) otherwise.
QString formatDate(OleDate date, const QString& pattern);

// Numeric patterns of the form [#,][#]0[.0...]: the digits after the point set the decimals,
// a comma asks for thousands separators. Halves round away from zero, as the runtime's Format does.
QString formatNumber(double value, const QString& pattern);

// Banker's rounding (CInt, CLng, Round): halves go to the even neighbour. toIntHalfEven throws
// std::overflow_error, as CLng raises Overflow, for a value whose rounding no int holds (not a number,
// an infinity, beyond 32 bits).
double roundHalfEven(double value, int decimals = 0);
int toIntHalfEven(double value);

// Trim: blanks only; tabs and other white space are part of the text.
QString trimBlanks(const QString& text);

// A single as a text-built SQL statement stored it: the double its shortest decimal denotes
// (0.1f -> 0.1, not 0.100000001490116).
double singleAsStored(float value);

// IsNumeric: optional blanks, sign, digits with at most one point, optional exponent.
bool isNumeric(const QString& text);
// Val-like read of a numeric text; 0 when the text is not numeric.
double toNumber(const QString& text);

}  // namespace platform
