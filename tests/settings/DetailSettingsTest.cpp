// The Detail Settings dialog: station names edited, kept on OK and dropped on Cancel, only the
// changed ones flagged; the option settings read back unchanged; the station list file written
// and read in the instrument's code page (Japanese names included), names the instrument cannot
// take imported red, and a file the reader cannot split refused whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "platform/CodePage.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "settings/StationListFile.h"
#include "settings/frmFsDialog.h"
#include "tests/support/WholeCells.h"

namespace {

class DetailSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUiLanguage(platform::UiLanguage::English);
        for (int n = 0; n < 128; ++n)
            ins.setStationList(n, QStringLiteral("ST%1").arg(n, 3, 10, QLatin1Char('0')));
        ins.setStationList(5, "NAME.WITH.DOT");  // as an instrument may hold it
        ins.ClearChangeFlags();
        ins.setChange_FlowLevel(false);
    }
    void TearDown() override { platform::setUiLanguage(platform::UiLanguage::System); }

    // Opens a dialog on the instrument (not modal: the test drives it).
    std::unique_ptr<frmFsDialog> open() {
        auto d = std::make_unique<frmFsDialog>();
        d->setInstrument(&ins);
        d->show();
        return d;
    }
    static QString name(frmFsDialog& d, int r) { return d.vfgStation->textMatrix(r, 1); }

    // Types into a name cell's editor key by key (or pastes the text whole) and presses Enter.
    static void edit(frmFsDialog& d, int row, const QString& text, bool paste = false) {
        platform::FlexGrid& g = *d.vfgStation;
        const QModelIndex index = g.model()->index(row, 1);
        g.setCurrentIndex(index);
        g.edit(index);
        QPointer<QLineEdit> editor = g.viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        editor->setFocus();
        editor->selectAll();
        editor->del();
        if (paste) {
            editor->setText(text);
        } else {
            for (QChar c : text) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(editor, &key);
            }
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();
    }
    QString tempFile(const QString& fileName, const QByteArray& bytes = {}) {
        const QString path = m_dir.filePath(fileName);
        if (!bytes.isNull()) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        return path;
    }

    clsInstrument ins;
    platform::ScriptedDialogs dialogs;
    QTemporaryDir m_dir;
};

// Every station number shows whole ("128" too), in a large display font and in Japanese: the number
// column takes the room its digits need from the name column.
TEST_F(DetailSettingsTest, EveryStationNumberShowsWhole) {
    const FontDescription kept = modMain::DisplayFont;
    for (const double size : {9.0, 16.0})
        for (const bool japanese : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (japanese ? " pt, ja" : " pt, en"));
            platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese
                                             : platform::UiLanguage::English);
            modMain::DisplayFont.Size = size;
            modMain::DisplayFont.Name =
                japanese ? QStringLiteral("Noto Sans CJK JP") : QStringLiteral("Arial");
            auto d = open();
            const platform::FlexGrid& g = *d->vfgStation;
            const double need = g.textWidthsTwips(128).at(0);
            EXPECT_GE(g.colWidthTwips(0) + 15, need);  // a pixel of rounding
            EXPECT_GE(g.colWidthTwips(0), 400);
        }
    modMain::DisplayFont = kept;
}

// Every station name shows whole in a large display font, English and Japanese, the widest names
// an instrument takes included, as read and as typed: the grid scrolls sideways where they need it.
TEST_F(DetailSettingsTest, EveryStationNameShowsWhole) {
    const FontDescription kept = modMain::DisplayFont;
    ins.setStationList(7, QStringLiteral("WWWWWWWWWWWWWWWW"));
    ins.setStationList(11, QStringLiteral("第二工場東棟北"));
    for (const double size : {9.0, 16.0})
        for (const bool japanese : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (japanese ? " pt, ja" : " pt, en"));
            platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese
                                             : platform::UiLanguage::English);
            modMain::DisplayFont.Size = size;
            modMain::DisplayFont.Name =
                japanese ? QStringLiteral("Noto Sans CJK JP") : QStringLiteral("Arial");
            auto d = open();
            QApplication::processEvents();
            testsupport::CellsRead read = testsupport::readCells(*d->vfgStation);
            EXPECT_EQ(read.read, 2 * 128);
            EXPECT_EQ(read.cut, QStringList());
            edit(*d, 9, QStringLiteral("MMMMMMMMMMMMMMMM"), true);
            read = testsupport::readCells(*d->vfgStation);
            EXPECT_EQ(read.cut, QStringList());
        }
    modMain::DisplayFont = kept;
}

TEST_F(DetailSettingsTest, OkCopiesBackOnlyTheChangedNames) {
    auto d = open();
    EXPECT_EQ(d->windowTitle(), "ZD-4410 Detail Settings");
    EXPECT_EQ(d->vfgStation->rows(), 128);
    EXPECT_EQ(d->vfgStation->textMatrix(127, 0), "128");
    EXPECT_EQ(name(*d, 5), "NAME.WITH.DOT");
    EXPECT_EQ(d->vfgStation->cellBackColor(5, 1), std::nullopt);  // untouched: no colour, passes OK

    edit(*d, 2, "abc");  // letters keep their case
    EXPECT_EQ(name(*d, 2), "abc");
    EXPECT_EQ(d->vfgStation->cellBackColor(2, 1), frmFsDialog::validColor());
    edit(*d, 3, "ST003");    // its former text again: no change
    edit(*d, 4, "A.B_C/1");  // the full stop is refused with a beep
    EXPECT_EQ(name(*d, 4), "AB_C/1");
    edit(*d, 6, QString(20, 'X'));  // every key after the 16th is refused
    EXPECT_EQ(name(*d, 6), QString(16, 'X'));

    d->cmdOK->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ins.StationList(2), "abc");
    EXPECT_EQ(ins.StationList(4), "AB_C/1");
    EXPECT_EQ(ins.StationList(5), "NAME.WITH.DOT");
    QList<int> flagged;
    for (int n = 0; n < 256; ++n)
        if (ins.Change_StationList(n)) flagged << n;
    EXPECT_EQ(flagged, (QList<int>{2, 4, 6}));
    EXPECT_FALSE(ins.Change_AlarmMode() || ins.Change_CalLimit() || ins.Change_BumpTime() ||
                 ins.Change_SerialNo() || ins.Change_StationID());
}

TEST_F(DetailSettingsTest, ARedNameStopsOkAndCancelDropsEverything) {
    auto d = open();
    edit(*d, 1, QString(17, 'A'), true);  // pasted: no key filter, the cell turns red
    EXPECT_EQ(d->vfgStation->cellBackColor(1, 1), frmFsDialog::invalidColor());
    d->cmdOK->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(dialogs.prompts, QStringList{"Improper data found  ( Station List )"});
    EXPECT_EQ(ins.StationList(1), "ST001");

    d->cmdCancel->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ins.StationList(1), "ST001");
    for (int n = 0; n < 128; ++n) EXPECT_FALSE(ins.Change_StationList(n));
    // A second opening shows the instrument's names, not the cancelled edit.
    auto again = open();
    EXPECT_EQ(name(*again, 1), "ST001");
    EXPECT_EQ(again->vfgStation->cellBackColor(1, 1), std::nullopt);
}

TEST_F(DetailSettingsTest, OptionSettingsComeBackUnchangedEvenOutsideTheirLists) {
    ins.setAlarmMode(2);  // a reply outside "Reset|Latch"
    ins.setBumpThreshold(3);
    ins.setCalLimit(180);
    ins.ClearChangeFlags();
    auto d = open();
    EXPECT_EQ(d->vfgDatas->textMatrix(1, 1), "");
    EXPECT_EQ(d->vfgDatas->textMatrix(13, 1), "40");
    EXPECT_EQ(d->vfgDatas->textMatrix(3, 1), "180");
    EXPECT_FALSE(d->vfgDatas->isVisible());
    d->cmdOK->click();
    EXPECT_EQ(ins.AlarmMode(), 2);
    EXPECT_FALSE(ins.Change_AlarmMode());
    EXPECT_FALSE(ins.Change_BumpThreshold() || ins.Change_CalLimit());
}

TEST_F(DetailSettingsTest, StationFileRoundTripInTheJapaneseCodePage) {
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    QStringList names;
    for (int n = 0; n < 128; ++n) names << QStringLiteral("ST%1").arg(n, 3, 10, QLatin1Char('0'));
    names[0] = QStringLiteral("東京第一");  // 8 bytes
    names[1] = QStringLiteral("ｶﾅ-1");      // half-width kana, one byte each
    names[2] = QStringLiteral(" HELLO ");   // blanks kept
    names[3] = QString();
    names[4] = QStringLiteral("大阪北ステーション");  // 9 characters, 18 bytes: too wide for the instrument
    for (int n = 0; n < 128; ++n) ins.setStationList(n, names[n]);
    names[4] = QStringLiteral("大阪北");
    ins.setStationList(4, names[4]);
    ins.ClearChangeFlags();

    auto d = open();
    const QString file = tempFile("Station.csv");
    dialogs.fileAnswers.push_back(file);
    d->cmdStationExport->click();
    EXPECT_EQ(dialogs.prompts.value(0), "Export Complete");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QByteArray expected;
    for (int n = 0; n < 128; ++n)
        expected +=
            QByteArray::number(n + 1) + "," + platform::encode(names[n], platform::CodePage::Cp932) + "\r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(bytes.startsWith("1,\x93\x8c\x8b\x9e\x91\xe6\x88\xea\r\n"));  // CP932, not UTF-8
    d->cmdCancel->click();

    // Into another instrument: the same 128 names, marked for the instrument. A name with a character
    // outside the station names' set (a Japanese one) is red, and OK is refused until it is mended.
    clsInstrument other;
    other.ClearChangeFlags();
    const QString untouched = other.StationList(0);
    frmFsDialog second;
    second.setInstrument(&other);
    second.show();
    dialogs.fileAnswers.push_back(file);
    second.cmdStationImport->click();
    for (int n = 0; n < 128; ++n) {
        EXPECT_EQ(name(second, n), names[n]) << n;
        const bool japanese = n == 0 || n == 1 || n == 4;
        EXPECT_EQ(second.vfgStation->cellBackColor(n, 1),
                  japanese ? frmFsDialog::invalidColor() : frmFsDialog::validColor())
            << n;
    }
    dialogs.prompts.clear();
    second.cmdOK->click();
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(8056, modMain::LoadResText(8038))});
    EXPECT_EQ(other.StationList(0), untouched);
    for (int n : {0, 1, 4}) edit(second, n, QStringLiteral("MENDED%1").arg(n));
    names[0] = "MENDED0";
    names[1] = "MENDED1";
    names[4] = "MENDED4";
    second.cmdOK->click();
    EXPECT_FALSE(second.isVisible());
    for (int n = 0; n < 128; ++n) {
        EXPECT_EQ(other.StationList(n), names[n]) << n;
        EXPECT_TRUE(other.Change_StationList(n)) << n;
    }
}

// A station name is judged by the same set in every language: a Japanese character typed into the
// editor is refused with a beep, and one put there by an input method or a paste turns the name red.
TEST_F(DetailSettingsTest, AJapaneseStationNameIsRedAndRefusedInEveryLanguage) {
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        SCOPED_TRACE(language == platform::UiLanguage::English ? "English" : "Japanese");
        platform::setUiLanguage(language);
        auto d = open();
        edit(*d, 2, QStringLiteral("AB東京"));  // typed: the Japanese keys are refused
        EXPECT_EQ(name(*d, 2), "AB");
        edit(*d, 3, QStringLiteral("東京"), true);
        EXPECT_EQ(d->vfgStation->cellBackColor(3, 1), frmFsDialog::invalidColor());
        dialogs.prompts.clear();
        d->cmdOK->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(8056, modMain::LoadResText(8038))});
        EXPECT_EQ(ins.StationList(3), "ST003");
        d->cmdCancel->click();
    }
}

// An import never refuses a name: one the instrument cannot take (too long, a control character, a
// byte with no character in the code page) goes into its cell red, and OK refuses the list until it
// is mended. Only a line the reader cannot split refuses the file whole.
TEST_F(DetailSettingsTest, NamesTheInstrumentCannotTakeAreImportedRedAndOkRefusesThem) {
    const QByteArray file =
        "1,NEW1\r\n"
        "2,ABCDEFGHIJKLMNOPQ\r\n"  // seventeen characters
        "3,AB\x07"
        "CD\r\n"
        "4,AB\x81"
        "CD\r\n"  // no character in CP1252; a two-byte one outside the names' set in CP932
        "5,NEW5\r\n";
    for (auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        SCOPED_TRACE(language == platform::UiLanguage::English ? "English" : "Japanese");
        platform::setUiLanguage(language);
        const QString refused = modMain::LoadResText(8056, modMain::LoadResText(8038));
        auto d = open();
        dialogs.prompts.clear();
        dialogs.fileAnswers.push_back(tempFile("bad.csv", file));
        d->cmdStationImport->click();
        EXPECT_TRUE(dialogs.prompts.isEmpty()) << dialogs.prompts.join('|').toStdString();
        EXPECT_EQ(name(*d, 0), "NEW1");
        EXPECT_EQ(name(*d, 1), "ABCDEFGHIJKLMNOPQ");
        EXPECT_EQ(name(*d, 2), QStringLiteral("AB\x07") + "CD");
        EXPECT_EQ(name(*d, 4), "NEW5");
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(d->vfgStation->cellBackColor(n, 1),
                      n >= 1 && n <= 3 ? frmFsDialog::invalidColor() : frmFsDialog::validColor())
                << n;
        d->cmdOK->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(dialogs.prompts, QStringList{refused});
        EXPECT_EQ(ins.StationList(1), "ST001");
        for (int n = 0; n < 128; ++n) EXPECT_FALSE(ins.Change_StationList(n)) << n;

        for (int n : {1, 2, 3}) edit(*d, n, QStringLiteral("MENDED%1").arg(n));
        edit(*d, 5, QStringLiteral("NAME-WITH-DASH"));  // the instrument's own red name, mended too
        d->cmdOK->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(ins.StationList(0), "NEW1");
        EXPECT_EQ(ins.StationList(2), "MENDED2");
        EXPECT_EQ(ins.StationList(4), "NEW5");
        for (int n = 0; n < 5; ++n) EXPECT_TRUE(ins.Change_StationList(n)) << n;
        SetUp();
    }

    // More fields on one line than the reader holds: nothing is imported, and the line is named.
    auto d = open();
    dialogs.prompts.clear();
    QByteArray wide = "2";
    for (int n = 0; n < 51; ++n) wide += ",W";
    dialogs.fileAnswers.push_back(tempFile("wide.csv", "1,NEW1\r\n" + wide + "\r\n3,NEW3\r\n"));
    d->cmdStationImport->click();
    EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(5396, 2)});
    EXPECT_EQ(name(*d, 0), "ST000");
    EXPECT_EQ(d->vfgStation->cellBackColor(0, 1), std::nullopt);
}

TEST_F(DetailSettingsTest, ImportReadsTheLooseLayout) {
    QByteArray file =
        "7,FIRST\r\n"     // the number is not used: line 1 fills station 1
        "2,,SECOND\r\n"   // empty fields dropped
        "3\tTAB NAME\r"   // TAB separates; a line may end at CR alone
        "4,ONE,TWO\n"     // a further field joins with a comma (red)
        "5\r\n"           // a number alone: the empty name
        "ONLYNAME\r\n"    // its only field is the number
        "7, HELLO \r\n";  // blanks kept: a valid 7-character name
    for (int n = 8; n <= 130; ++n) file += QByteArray::number(n) + ",L" + QByteArray::number(n) + "\r\n";
    const StationListFile::ReadResult read = StationListFile::Parse(file);
    ASSERT_EQ(read.badLine, 0);
    ASSERT_EQ(read.names.size(), 128);  // lines 129 and 130 ignored
    EXPECT_EQ(read.names.mid(0, 7),
              (QStringList{"FIRST", "SECOND", "TAB NAME", "ONE,TWO", "", "", " HELLO "}));
    EXPECT_EQ(read.names[127], "L128");

    auto d = open();
    dialogs.fileAnswers.push_back(tempFile("loose.csv", "1,A\r\n2,ONE,TWO\r\n3,C\r\n"));
    d->cmdStationImport->click();
    EXPECT_EQ(name(*d, 1), "ONE,TWO");
    EXPECT_EQ(d->vfgStation->cellBackColor(1, 1), frmFsDialog::invalidColor());
    // Rows the file did not reach are checked too: the instrument's name with a full stop is red.
    EXPECT_EQ(name(*d, 5), "NAME.WITH.DOT");
    EXPECT_EQ(d->vfgStation->cellBackColor(5, 1), frmFsDialog::invalidColor());
    EXPECT_EQ(d->vfgStation->cellBackColor(3, 1), frmFsDialog::validColor());
    // Export is refused while a name is red; Cancel in the open dialog changes nothing.
    dialogs.prompts.clear();
    d->cmdStationExport->click();
    EXPECT_EQ(dialogs.prompts, QStringList{"Improper data found  ( Station List )"});
    d->cmdStationImport->click();
    EXPECT_EQ(name(*d, 0), "A");
}

TEST_F(DetailSettingsTest, AnExportThatCannotBeWrittenSaysSo) {
    auto d = open();
    const QString folder = m_dir.filePath("a-folder");
    QDir().mkpath(folder);
    dialogs.fileAnswers.push_back(folder);
    d->cmdStationExport->click();
    EXPECT_TRUE(dialogs.prompts.value(0).startsWith("Export Failed."))
        << dialogs.prompts.value(0).toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

}  // namespace
