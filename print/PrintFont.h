#pragma once
// The print form's own font, what printed pages are set in (its controls take the display font).

namespace PrintFont {

// The print form's own font: the face its pages print in and the base of the reduced size of a
// latest-calibration list that did not get a landscape page.
inline constexpr const char* kFormFace = "Arial";
inline constexpr double kFormSize = 9;

}  // namespace PrintFont
