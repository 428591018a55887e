#pragma once
// The fonts of the print form: its own face and size (what printed pages are set in) and the
// display font of the settings as a QFont for the chooser's controls.

#include <QFont>

#include "core/FontDescription.h"

namespace PrintFont {

// The print form's own font: the face its pages print in and the base of the reduced size of a
// latest-calibration list that did not get a landscape page.
inline constexpr const char* kFormFace = "Arial";
inline constexpr double kFormSize = 9;

QFont displayFont(const FontDescription& description);

}  // namespace PrintFont
