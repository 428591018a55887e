#pragma once
// The captions of the main window: which control gets which text of the string table. Kept as
// a table, so the window applies it and a test checks it in both languages.

#include <QString>

#include <vector>

namespace frmMainCaptions {

struct Caption {
    QString control;  // object name, e.g. "cmdDown(0)"
    int text;         // string-table number
};

// Every control that takes a plain string-table text, in the order they are set.
const std::vector<Caption>& CaptionTable();

// The string table's language code, text 101 ("EN", "JP"); empty when the table has none.
QString LanguageCode();
// " [P.No.47219]" (Japanese table, text 101 "JP") or " [P.No.47220]": the part number.
QString PartNumber();
// Text 5001 followed by " [P.No." + part number + "]".
QString WindowTitle();

}  // namespace frmMainCaptions
