/*
 * Pairs control names with string-table numbers and builds the window title from the same string
 * table. The pairs are built on the first call and shared afterwards; no text is loaded for them
 * here. The title takes a separate path: the language code picks the part number, which is set
 * into the title text.
 */
#include "app/frmMainCaptions.h"

#include <utility>

#include "core/modMain.h"
#include "platform/Trace.h"

namespace frmMainCaptions {

namespace {
// Builds the name of one member of a control array: at("cmdDown", 0) gives "cmdDown(0)". The name
// must match the control's object name exactly, as nothing here checks it.
QString at(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}
}  // namespace

const std::vector<Caption>& CaptionTable() {
    // Built once, so the returned reference stays valid for later calls.
    static const std::vector<Caption> table = [] {
        std::vector<Caption> t;
        auto add = [&](const QString& control, int text) { t.push_back({control, text}); };
        // Each index is written out because arrays have gaps: lblInst goes from 2 to 6 and then 8.
        auto array = [&](const char* name, std::initializer_list<std::pair<int, int>> items) {
            for (const auto& [index, text] : items) add(at(name, index), text);
        };
        // Page buttons.
        array("cmdInst", {{0, 5002}, {1, 5003}, {2, 5004}, {3, 5009}, {4, 5006}, {5, 5007}});
        // Download page.
        array("fraMenu", {{0, 5002}});
        array("fraDown", {{0, 5021}});
        array("lblStatus", {{0, 5022}, {1, 5023}});
        array("lblTitle", {{0, 5012}});
        array("fraDown", {{3, 5025}});
        array("lblStatus", {{2, 5026}, {3, 5027}, {4, 5028}, {11, 5048}});
        array("fraDown", {{1, 5032}});
        array("chkAutoLoad", {{0, 5033}, {1, 5034}, {2, 5063}});
        array("fraDown", {{2, 5035}});
        array("cmdDown", {{0, 5036}, {1, 5037}, {2, 5038}, {3, 5040}, {4, 5041}, {5, 5047}});
        // Instrument Information page.
        array("fraMenu", {{1, 5051}});
        add(QStringLiteral("fraInst"), 5052);
        array("lblInst", {{0, 5053}, {1, 5054}, {2, 5055}, {6, 5056}, {8, 5060}});
        // Data page.
        array("fraMenu", {{2, 5101}});
        array("chkLog", {{0, 5102}, {1, 5104}, {2, 5103}});
        add(QStringLiteral("cmdDetail"), 5005);
        add(QStringLiteral("cmdLogInst"), 5025);
        // Data View page.
        array("fraMenu", {{3, 5151}});
        array("optBrowse", {{0, 5152}, {1, 5153}});
        array("chkBrowse", {{5, 5154}, {6, 5155}});
        array("lblTitle", {{1, 5156}});
        array("cmdBrowse", {{0, 5161}, {1, 5157}, {2, 5158}, {3, 5159}, {4, 9101}});
        add(QStringLiteral("chkEvent"), 5160);
        add(QStringLiteral("chkOutline"), 5164);
        // Last Calibration page.
        array("fraMenu", {{4, 5254}});
        array("optHistory", {{0, 5251}, {1, 5252}, {2, 5253}});
        add(QStringLiteral("cmdLastCal"), 5161);
        // Set page.
        array("fraMenu", {{5, 5201}});
        array("fraOption", {{0, 5202}});
        // Buttons 1 to 4 share one text; SaveDisplaySettings reads their colours back. Button 0,
        // which carries the display font, gets no entry.
        array("cmdOptionDisp", {{1, 5204}, {2, 5204}, {3, 5204}, {4, 5204}, {5, 5226}});
        array("fraOption", {{1, 5208}});
        array("lblOption", {{0, 5209}, {1, 5210}, {2, 5211}, {3, 5212}, {4, 5213}, {7, 5223}, {8, 5224}});
        array("cmdOption", {{0, 5214}, {1, 5215}, {2, 5216}, {3, 5221}});
        array("fraOption", {{2, 5216}});
        array("cmdCal", {{0, 5218}, {1, 5219}, {2, 5220}});
        return t;
    }();
    return table;
}

QString LanguageCode() {
    try {
        return modMain::LoadResText(101);
    } catch (...) {
        // Read on every resize: a table without it is written to zd.caught once.
        static bool written = false;
        // exchange returns the old value, so only the first failure sees false and is traced.
        if (!std::exchange(written, true)) platform::traceCaught(QStringLiteral("reading the language code"));
        return QString();
    }
}

QString PartNumber() {
    // The match is exact: "EN", "jp" and the empty code of a failed read all give 47220.
    return LanguageCode() == QLatin1String("JP") ? QStringLiteral("47219") : QStringLiteral("47220");
}

QString WindowTitle() {
    // LanguageCode absorbs a failed read of text 101, but an exception from reading text 5001
    // reaches the caller.
    return modMain::LoadResText(5001) + QStringLiteral(" [P.No.") + PartNumber() + QLatin1Char(']');
}

}  // namespace frmMainCaptions
