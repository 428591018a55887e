#pragma once
// The program's display font as a QFont and back: the one place where the settings' font
// description meets the widgets.

#include <QFont>

#include "platform/FontDescription.h"

namespace DisplayFontConvert {

// The face the windows were designed with; fontconfig substitutes its metric twin.
inline constexpr const char* kDesignFace = "Arial";

// Every property set explicitly, so a control keeps it whatever its container's font says.
QFont toQFont(const FontDescription& description);
FontDescription fromQFont(const QFont& font);

}  // namespace DisplayFontConvert
