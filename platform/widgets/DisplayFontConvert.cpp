/*
 * Copies a font between the settings' description and a QFont, filling in a default size both ways
 * but a default face only towards the QFont.
 */
#include "platform/widgets/DisplayFontConvert.h"

namespace DisplayFontConvert {

QFont toQFont(const FontDescription& description) {
    QFont f;
    f.setFamily(description.Name.isEmpty() ? QString::fromLatin1(kDesignFace) : description.Name);
    f.setPointSizeF(description.Size > 0 ? description.Size : 9);
    // A weight of 600 without Bold becomes Normal and returns from fromQFont as 400.
    f.setWeight(description.Bold || description.Weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(description.Italic);
    f.setUnderline(description.Underline);
    f.setStrikeOut(description.Strikethrough);
    return f;
}

FontDescription fromQFont(const QFont& font) {
    FontDescription description;
    description.Name = font.family();
    // A font sized in pixels reports -1 and is stored as 9 points.
    description.Size = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    description.Bold = font.bold();
    description.Weight = font.bold() ? 700 : 400;
    description.Italic = font.italic();
    description.Underline = font.underline();
    description.Strikethrough = font.strikeOut();
    return description;
}

}  // namespace DisplayFontConvert
