// Every control of the main window gets its caption from the string table, in both languages.
#include <gtest/gtest.h>

#include <QMenu>

#include "app/frmMain.h"
#include "app/frmMainCaptions.h"
#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/FlexGrid.h"
#include "settings/SetPage.h"

namespace {

// The parameter of each test run. partNumber is the text the window title must carry in that
// language, so it changes together with the language.
struct Language {
    platform::UiLanguage language;
    const char* partNumber;
};

// GoogleTest finds this overload through the namespace of Language, so both must stay in the same
// one; otherwise a failure would print the struct's raw bytes.
void PrintTo(const Language& l, std::ostream* os) {
    *os << (l.language == platform::UiLanguage::Japanese ? "Japanese" : "English");
}

class CaptionsTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        // The language is global state and has to be set before the test builds its window.
        platform::setUiLanguage(GetParam().language);
        modMain::ClearSettingsValues();
    }
    // Puts the language back so that later tests in the same program do not inherit the
    // parameter's choice.
    void TearDown() override { platform::setUiLanguage(platform::UiLanguage::System); }
};

}  // namespace

TEST_P(CaptionsTest, EveryControlOfTheTableGetsItsText) {
    frmMain w;
    w.SetMainCaptions();
    // Guards the loop below, which would pass without checking anything if the table were empty.
    ASSERT_GT(frmMainCaptions::CaptionTable().size(), 80u);
    for (const frmMainCaptions::Caption& c : frmMainCaptions::CaptionTable()) {
        // The search covers nested children. Exactly one match is required: first() needs a
        // non-empty list, and a second control of the same name would go unchecked.
        const QList<QWidget*> found = w.findChildren<QWidget*>(c.control);
        ASSERT_EQ(found.size(), 1) << c.control.toStdString();
        EXPECT_EQ(platform::caption(found.first()), modMain::LoadResText(c.text)) << c.control.toStdString();
    }
    // The title is text 5001 plus the part number, so in English it ends in " [P.No.47220]".
    EXPECT_EQ(w.windowTitle(), modMain::LoadResText(5001) + QStringLiteral(" [P.No.") +
                                   QLatin1String(GetParam().partNumber) + "]");
}

TEST_P(CaptionsTest, GasBoxesAndColourButtonsUseTheDefaultInstrumentsNames) {
    // The names go into the shared settings before the window is built. Only indexes 0 and 2 are
    // set, so boxes 1, 3 and 4 must come out empty.
    modMain::SettingsInstrument().setGasName(0, QStringLiteral("CH4"));
    modMain::SettingsInstrument().setGasName(2, QStringLiteral("H2S"));
    frmMain w;
    w.SetMainCaptions();
    const char* names[5] = {"CH4", "", "H2S", "", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(platform::caption(w.control(QStringLiteral("chkBrowse(%1)").arg(i))),
                  QLatin1String(names[i]));
    // Text 5204 holds no placeholder: all four colour buttons read the same.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(platform::caption(w.control(QStringLiteral("cmdOptionDisp(%1)").arg(i))),
                  modMain::LoadResText(5204));
    // Text 5217 holds the column headings in one string separated by bars; piece c belongs in row
    // 0, column c.
    const QStringList heads = modMain::LoadResText(5217).split(QLatin1Char('|'));
    platform::FlexGrid* cal = w.setPage()->vfgCal;
    ASSERT_EQ(cal->cols(), heads.size());
    for (int c = 0; c < heads.size(); ++c) EXPECT_EQ(cal->textMatrix(0, c), heads[c]);
}

TEST_P(CaptionsTest, FixedEnglishTextsStayInEitherLanguage) {
    frmMain w;
    w.SetMainCaptions();
    // Expected values are literals instead of table lookups, so a translated caption would fail
    // the Japanese run.
    const std::pair<const char*, const char*> fixed[] = {
        {"lblStatus(8)", "Cal.Unit"},
        {"lblStatus(9)", "Cal.Gas"},
        {"cmdInportDat", "LOCAL BIN.DAT IMPORT"},
        {"chkRawData", "Export Raw Data"},
    };
    for (const auto& [name, text] : fixed)
        EXPECT_EQ(platform::caption(w.control(QLatin1String(name))), QLatin1String(text)) << name;
    // Menu entries are QAction objects, not widgets, so they are looked up by object name and
    // compared by text().
    auto* deleteItem = w.findChild<QAction*>(QStringLiteral("mnuDelete"));
    auto* historyItem = w.findChild<QAction*>(QStringLiteral("mnuHistDel"));
    ASSERT_TRUE(deleteItem && historyItem);
    EXPECT_EQ(deleteItem->text(), QStringLiteral("Delete"));
    EXPECT_EQ(historyItem->text(), QStringLiteral("Delete"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, CaptionsTest,
                         ::testing::Values(Language{platform::UiLanguage::English, "47220"},
                                           Language{platform::UiLanguage::Japanese, "47219"}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each suffix must be unique within the suite.
                             return std::string(info.param.language == platform::UiLanguage::English
                                                    ? "English"
                                                    : "Japanese");
                         });
