/*
 * Builds a Qt font from a stored description; an empty name falls back to the form's face, a size
 * of zero or less to its size.
 */
#include "print/PrintFont.h"

namespace PrintFont {

QFont displayFont(const FontDescription& description) {
    QFont f;
    f.setFamily(description.Name.isEmpty() ? QString::fromLatin1(kFormFace) : description.Name);
    f.setPointSizeF(description.Size > 0 ? description.Size : kFormSize);
    f.setWeight(description.Bold || description.Weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(description.Italic);
    f.setUnderline(description.Underline);
    f.setStrikeOut(description.Strikethrough);
    return f;
}

}  // namespace PrintFont
