#pragma once
// The font a window applies to its controls, held without any widget type so that the settings
// file and the shared routines can carry it in the widget-free layers. Windows turn it into a
// QFont in one place of their own.

#include <QString>

struct FontDescription {
    bool Bold = false;
    int Charset = 0;  // 0 the Western character set, 128 the Japanese one
    bool Italic = false;
    QString Name;
    double Size = 9;  // points
    bool Strikethrough = false;
    bool Underline = false;
    int Weight = 400;  // 400 regular, 700 bold

    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};
