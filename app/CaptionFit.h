#pragma once
// Captions that must show whole: a label, check box or option button whose caption needs more
// room than the control has gets a smaller font, down to a floor, so a longer translation still
// reads. A word-wrapped label fits when its lines fit its height.

#include <QWidget>

namespace CaptionFit {

inline constexpr double kMinPoints = 7;

// True when w's caption shows whole at its present font and size; controls without a caption
// (and kinds whose caption wraps by itself, such as command buttons) always fit.
bool Fits(const QWidget* w);

// Shrinks w's font by half points until its caption fits or the floor is reached; never grows
// it. A caption still too long at the floor widens its control (a word-wrapped label excepted).
// Run after every change of font or caption.
void Fit(QWidget* w, double minPoints = kMinPoints);

}  // namespace CaptionFit
