#pragma once
// Captions that must show whole, whatever the language. A caption too long for its control
// wraps where the control is high enough for its lines; otherwise the control widens into the
// free room to its right, and then the caption gets a smaller font, down to a floor; still too
// long at the floor, its control widens further (a wrapped caption excepted). Each caption takes
// the size it needs: a neighbour that has to shrink leaves the others at theirs.
//
// Wrapped captions (command buttons, labels) break at places where a line may break: blanks and
// changes of script (Latin, katakana, kanji), never inside a word, between a word and the kana
// that follow it, or inside a bracket group; a short note in brackets is not left alone on a
// line.
//
// A control is fitted once for its caption, place and font, and as long as it keeps within the
// room beside it: fitting it again with none of these changed does nothing (nor does more room:
// a layout that places the next control after this one would give it more at every pass).
// Otherwise the fit starts again from the font and width the control had before it, unless a
// font or width was set on it since, which is then the new start.

#include <QFontMetrics>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace platform::CaptionFit {

inline constexpr double kMinPoints = 7;

// The caption broken into lines no wider than width where it can be, a line for each line of
// the text at least; a word wider than width stands alone on its line.
QStringList BreakLines(const QString& text, const QFontMetrics& metrics, int width);

// True when w's caption shows whole at its present font and size; controls without a caption
// always fit.
bool Fits(const QWidget* w);

// Fits one control (see above).
void Fit(QWidget* w, double minPoints = kMinPoints);

// Fits every captioned control under root but those in except.
void FitAll(QWidget* root, const QList<const QWidget*>& except = {}, double minPoints = kMinPoints);

}  // namespace platform::CaptionFit
