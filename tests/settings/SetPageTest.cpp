// The Set page: its fill with and without an instrument's data, the identity boxes' key rules,
// the interval and station lists, the set-point grid's edit rules and red marks, and the clocks.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "graph/uclVokGraph.h"
#include "platform/OleDate.h"
#include "platform/VbFormat.h"
#include "platform/widgets/TextContrast.h"
#include "platform/widgets/VbColor.h"
#include "settings/frmFsDialog.h"
#include "tests/settings/SetFixture.h"
#include "view/DataViewPage.h"

namespace {

// The user's locale German while it lives, back to the tests' English after.
struct GermanLocale {
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

class SetPageTest : public SetFixture {
protected:
    QStringList row(int r) {
        QStringList out;
        for (int c = 0; c < grid().cols(); ++c) out << grid().textMatrix(r, c);
        return out;
    }
    // Gas 0 combustible (full scale 100, step 1, no decimals), gas 1 oxygen (step 0.1, one decimal).
    void plainGases(qint16 oxygenType) {
        ins().setGasFullScale(0, 100);
        ins().setGasDesit(0, 1);
        ins().setGasPoint(0, 0);
        ins().setGasDesit(1, 0.1f);
        ins().setGasPoint(1, 1);
        ins().setGasFullScale(1, 40);
        ins().setAlarmO2(oxygenType);
        ins().setWarning(0, 10);
        ins().setAlarm(0, 50);
        ins().setWarning(1, 18);
        ins().setAlarm(1, 19.5f);
    }
};

TEST_F(SetPageTest, WithoutInstrumentDataTheSettingsGasesAndDashes) {
    start();
    ins().setIntervals(60);
    ins().ClearChangeFlags();  // as a read leaves it
    window->cmdInst_Click(4);
    for (QLineEdit* box : set().txtOption) EXPECT_TRUE(box->text().isEmpty());
    // No interval shown, and none put into the instrument for a later write.
    EXPECT_TRUE(set().cmbInterval->currentText().isEmpty());
    EXPECT_EQ(ins().Intervals(), 60);
    EXPECT_FALSE(ins().Change_Interval());
    EXPECT_EQ(row(0).mid(1), (QStringList{"Warning and Alarm point", "Warning and Alarm point",
                                          "Warning and Alarm point", "Warning and Alarm point", ""}));
    EXPECT_EQ(row(1), (QStringList{"Gas", "Warning", "Alarm", "STEL", "TWA", "Auto Cal."}));
    const clsInstrument& s = modMain::SettingsInstrument();
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(grid().textMatrix(g + 2, 0),
                  modGasCommon::GasCaptionText(s.GasName(g), s.GasUnit(g), s.GasFullScale(g), s.GasPoint(g)));
        EXPECT_EQ(row(g + 2).mid(1), QStringList(5, "-----")) << g;
    }
    EXPECT_TRUE(grid().rowHidden(4) && grid().rowHidden(5));
    EXPECT_TRUE(grid().colHidden(3) && grid().colHidden(4) && grid().colHidden(5));
    EXPECT_FALSE(grid().colHidden(1) || grid().colHidden(2) || grid().rowHidden(6));
    EXPECT_EQ(grid().cellBackColor(6, 1), setControl().fixedCellColor());
    EXPECT_FALSE(set().cmdOption[0]->isEnabled());  // no link
    EXPECT_EQ(set().cmbStation->count(), 0);
    EXPECT_FALSE(set().lblNoInstrument->isHidden());
    EXPECT_EQ(set().lblNoInstrument->text(), modMain::LoadResText(5821));
}

// The instrument read, then switched off (the power-off reset marks it not read): the page shows
// none of its values, its station list, interval and clock included, and says that no instrument is
// connected and read.
TEST_F(SetPageTest, AnInstrumentSwitchedOffShowsNoneOfItsValues) {
    ASSERT_TRUE(readInstrument());
    EXPECT_TRUE(set().lblNoInstrument->isHidden());
    ASSERT_GT(set().cmbStation->count(), 0);
    ASSERT_EQ(ins().Intervals(), 60);
    ins().setCommFlags(false);
    window->ShowSetPage();
    for (QLineEdit* box : set().txtOption) EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(set().cmbInterval->currentText().isEmpty());
    EXPECT_EQ(ins().Intervals(), 60) << "the instrument keeps its interval, unflagged";
    EXPECT_FALSE(ins().Change_Interval());
    EXPECT_EQ(set().cmbStation->count(), 0);
    EXPECT_TRUE(set().cmbStation->currentText().isEmpty());
    EXPECT_EQ(row(2).mid(1), QStringList(5, "-----"));
    EXPECT_FALSE(set().lblNoInstrument->isHidden());
    setControl().tmrInter_Timer();
    EXPECT_TRUE(set().lblOption[6]->text().isEmpty()) << "no instrument clock";
    EXPECT_FALSE(set().lblOption[5]->text().isEmpty());
}

TEST_F(SetPageTest, AfterAReadTheInstrumentsSettings) {
    ASSERT_TRUE(readInstrument());
    EXPECT_EQ(set().txtOption[0]->text(), "ZD4410-000123");
    EXPECT_EQ(set().txtOption[2]->text(), "USER01");
    EXPECT_EQ(set().cmbInterval->currentText(), "60");
    EXPECT_EQ(row(0).mid(1), QStringList(5, "Sensor"));
    EXPECT_EQ(grid().textMatrix(2, 0), modGasCommon::GasCaption(ins(), 0));
    EXPECT_EQ(grid().textMatrix(2, 1), modGasCommon::GasValueText(ins().Warning(0), ins().GasPoint(0)));
    EXPECT_EQ(grid().textMatrix(3, 2), modGasCommon::GasValueText(ins().Alarm(1), ins().GasPoint(1)));
    // Grey: STEL and TWA of gases 0 and 1, every set point of gas 4; gas 4's row stays visible.
    for (auto [r, c] : {std::pair{2, 3}, {2, 4}, {3, 3}, {3, 4}, {6, 1}, {6, 2}, {6, 3}, {6, 4}})
        EXPECT_EQ(grid().cellBackColor(r, c), setControl().fixedCellColor()) << r << "," << c;
    EXPECT_EQ(grid().cellBackColor(2, 1), std::nullopt);
    EXPECT_TRUE(set().cmdOption[0]->isEnabled() && set().cmdOption[1]->isEnabled());
    EXPECT_TRUE(set().cmdOption[2]->isHidden() && set().cmdOption[3]->isHidden());
}

TEST_F(SetPageTest, AStationIdAmongTheNamesIsChosenAnotherIsKeptAndAnOddIntervalBecomes300) {
    ASSERT_TRUE(readInstrument());
    // The instrument's station ID "STATION-A" is none of its names: shown as read, before the
    // names, and kept as it is, unflagged; the names stay as read.
    ASSERT_EQ(set().cmbStation->count(), 130);  // the ID, a separator, the names
    EXPECT_EQ(set().cmbStation->currentIndex(), 0);
    EXPECT_EQ(set().cmbStation->currentText(), "STATION-A");
    for (int n = 0; n < 128; ++n) {
        EXPECT_EQ(set().cmbStation->itemText(n + 2), ins().StationList(n)) << n;
        EXPECT_EQ(set().cmbStation->itemData(n + 2).toInt(), n) << n;
    }
    EXPECT_EQ(ins().StationID(), "STATION-A");
    EXPECT_EQ(ins().StationList(0), "ST000           ");
    EXPECT_FALSE(ins().Change_StationID());

    ins().ClearChangeFlags();
    ins().setStationID(ins().StationList(7));
    ins().setIntervals(45);
    ins().ClearChangeFlags();
    window->ShowSetPage();
    EXPECT_EQ(set().cmbStation->count(), 128);
    EXPECT_EQ(set().cmbStation->currentIndex(), 7);
    EXPECT_TRUE(ins().Change_StationID());  // a matching ID is taken as the user's choice would be
    EXPECT_EQ(set().cmbInterval->currentText(), "300");
    EXPECT_EQ(ins().Intervals(), 300);
    EXPECT_TRUE(ins().Change_Interval());

    set().cmbStation->setCurrentIndex(3);
    EXPECT_EQ(ins().StationID(), ins().StationList(3).trimmed());
    set().cmbInterval->setCurrentIndex(0);
    EXPECT_EQ(ins().Intervals(), 10);
}

TEST_F(SetPageTest, ShowingThePageTakesTheCalibrationGasesIntoTheSettingsFile) {
    ASSERT_TRUE(readInstrument());
    // The instrument's concentrations of gases 0 and 1; gases 2 and 3 not set (-101), so the
    // settings' values stand in for them. What the settings file held before is replaced.
    for (int g = 0; g < 4; ++g)
        modMain::SettingsInstrument().setAutoCalib(g, std::array{50.f, 12.f, 10.f, 100.f}[g]);
    ins().setAutoCalib(0, 60);
    ins().setAutoCalib(1, 17);
    ASSERT_EQ(ins().AutoCalib(2), -101.0f);
    modMain::FactAutoCal = {1, 2, 3, 4, 0};
    window->cmdInst_Click(4);
    EXPECT_EQ((std::vector<float>(modMain::FactAutoCal.begin(), modMain::FactAutoCal.end())),
              (std::vector<float>{60, 17, 10, 100, 0}));

    modMain::SaveSettings();
    QFile ini(modMain::SettingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    std::vector<float> written;
    for (const QString& line : QString::fromUtf8(ini.readAll()).split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("Gas Inst\t")))
            written.push_back(line.split(QLatin1Char('\t')).value(14).toFloat());
    EXPECT_EQ(written, (std::vector<float>{60, 17, 10, 100, 0}));
}

TEST_F(SetPageTest, IdentityBoxesTakeOnlyTheirKeysInCapitals) {
    ASSERT_TRUE(readInstrument());
    QLineEdit* user = set().txtOption[2];
    user->clear();
    for (QChar c : QStringLiteral("ab-1")) EXPECT_TRUE(typeKey(user, c)) << c.toLatin1();
    EXPECT_EQ(user->text(), "AB-1");
    // Each edit stores the whole text at once, before the box loses the focus: a run that starts
    // meanwhile finds the person's edit as the box shows it, never the text before its last key.
    EXPECT_EQ(ins().UserID(), "AB-1");
    EXPECT_TRUE(ins().Change_UserID());
    emit user->editingFinished();
    EXPECT_EQ(ins().UserID(), "AB-1");
    for (QChar c : {QChar('.'), QChar('_'), QChar('\r'), QChar(0x16), QChar(0x3042)})
        EXPECT_FALSE(typeKey(user, c)) << int(c.unicode());
    // Ctrl+A selects all, as in every box: what is typed next replaces the text.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    QApplication::sendEvent(user, &selectAll);
    EXPECT_EQ(user->selectedText(), "AB-1");
    EXPECT_TRUE(typeKey(user, 'n'));
    EXPECT_EQ(user->text(), "N");
    emit user->editingFinished();
    EXPECT_EQ(ins().UserID(), "N");
    user->setText(QString(16, 'X'));
    EXPECT_FALSE(typeKey(user, 'Y'));  // the 17th character
    EXPECT_TRUE(typeKey(user, QChar(8)));
    QLineEdit* serial = set().txtOption[0];
    serial->setText(QString(19, '9'));
    EXPECT_TRUE(typeKey(serial, '9'));
    EXPECT_FALSE(typeKey(serial, '9'));  // the 21st
}

// The focus passing through the identity boxes without a key typed changes nothing: a text the
// program put there is the instrument's, not the person's edit, and nothing is flagged for writing.
TEST_F(SetPageTest, FocusPassingThroughTheFilledBoxesIsNoEdit) {
    ASSERT_TRUE(readInstrument());
    const QString serial = ins().SerialNo(), user = ins().UserID();
    for (QLineEdit* box : set().txtOption) {
        box->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        set().cmbInterval->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        emit box->editingFinished();  // as the focus leaving it raises it on some platforms
    }
    EXPECT_EQ(ins().SerialNo(), serial);
    EXPECT_EQ(ins().UserID(), user);
    EXPECT_FALSE(ins().Change_SerialNo());
    EXPECT_FALSE(ins().Change_UserID());
}

TEST_F(SetPageTest, TypedSetPointsSnapToTheGasStepAndOutOfRangeIsRefused) {
    ASSERT_TRUE(readInstrument());
    plainGases(0);
    window->ShowSetPage();
    struct Case {
        int row, col;
        const char* typed;
        bool taken;
        const char* shown;
        float stored;
    } cases[] = {
        {2, 1, "-3", true, "0", 0},       // a negative entry snaps to 0
        {2, 1, "12.6", true, "13", 13},   // to the nearest whole step
        {2, 1, "12.5", true, "12", 12},   // halves to even
        {2, 2, "60", true, "60", 60},     // 0.6 of the full scale
        {2, 2, "60.6", false, "60", 60},  // above it: refused, nothing stored
        {3, 1, "19.47", true, "19.5", 19.5f},
        {3, 1, "25.1", false, "19.5", 19.5f},  // oxygen H-L: 18 to 25
        {3, 1, "", false, "19.5", 19.5f},
        {3, 1, "--", false, "19.5", 19.5f},
        {3, 1, "1e40", false, "19.5", 19.5f},
        {2, 1, "40000", false, "12", 12},  // beyond 16-bit steps: refused, not wrapped
    };
    for (const Case& c : cases) {
        const float before = c.col == 1 ? ins().Warning(c.row - 2) : ins().Alarm(c.row - 2);
        EXPECT_EQ(typeIntoCell(c.row, c.col, c.typed), c.taken) << c.typed;
        EXPECT_EQ(grid().textMatrix(c.row, c.col), c.shown) << c.typed;
        const float after = c.col == 1 ? ins().Warning(c.row - 2) : ins().Alarm(c.row - 2);
        EXPECT_EQ(after, c.taken ? c.stored : before) << c.typed;
    }
    EXPECT_TRUE(ins().Change_Warn(0) && ins().Change_Alarm(0) && ins().Change_Warn(1));
    // A gas of step 0 stores 0 for any number.
    ins().setGasDesit(0, 0);
    EXPECT_TRUE(typeIntoCell(2, 1, "7"));
    EXPECT_EQ(ins().Warning(0), 0);
    // Grey cells, heads and captions are not edited.
    EXPECT_FALSE(typeIntoCell(6, 1, "5"));
    EXPECT_FALSE(typeIntoCell(1, 1, "5"));
    EXPECT_FALSE(typeIntoCell(2, 0, "5"));
}

// The user's decimal separator and the point both read as the decimal point; a group separator
// is refused, so "1,500" never becomes a thousand times the intended level.
TEST_F(SetPageTest, TypedSetPointsReadWithTheUsersDecimalSeparator) {
    ASSERT_TRUE(readInstrument());
    plainGases(0);
    ins().setGasDesit(0, 0.1f);  // the combustible gas in tenths, so 1.5 and 1500 both fit
    ins().setGasPoint(0, 1);
    struct Case {
        const char* typed;
        bool takenUnderC, takenUnderGerman;
        float stored;
    } cases[] = {
        {"2,5", false, true, 2.5f},   {"1,500", false, true, 1.5f}, {"1.5", true, true, 1.5f},
        {"1.500", true, false, 1.5f}, {"1 500", false, false, 0},   {"1.2,5", false, false, 0},
        {"1,2.5", false, false, 0},   {" 7,5 ", false, true, 7.5f}, {"-0,5", false, true, 0},
    };
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        const bool german = locale.language() == QLocale::German;
        for (const Case& c : cases) {
            ins().setWarning(0, 10);
            window->ShowSetPage();
            const bool taken = german ? c.takenUnderGerman : c.takenUnderC;
            EXPECT_EQ(typeIntoCell(2, 1, c.typed), taken) << c.typed << " " << locale.name().toStdString();
            EXPECT_FLOAT_EQ(ins().Warning(0), taken ? c.stored : 10.0f)
                << c.typed << " " << locale.name().toStdString();
        }
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Under German the point groups thousands: "1.500" may be fifteen hundred, so the cell refuses it
// and its editor stays open holding what was typed; the instrument keeps its value.
TEST_F(SetPageTest, AnAmbiguousPointUnderGermanStaysInTheEditor) {
    ASSERT_TRUE(readInstrument());
    plainGases(0);
    ins().setGasDesit(0, 0.1f);
    ins().setGasPoint(0, 1);
    const GermanLocale german;
    window->ShowSetPage();
    ins().ClearChangeFlags();
    platform::FlexGrid& g = grid();
    const QModelIndex cell = g.model()->index(2, 1);
    g.setCurrentIndex(cell);
    g.edit(cell);
    QPointer<QLineEdit> editor = g.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setText(QStringLiteral("1.500"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("1.500"));
    EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("10.0"));
    EXPECT_EQ(ins().Warning(0), 10.0f);
    EXPECT_FALSE(ins().Change_Warn(0));
    // Corrected in the same editor, it is taken.
    editor->setText(QStringLiteral("1,5"));
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    EXPECT_TRUE(editor.isNull() || !editor->isVisible());
    EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("1.5"));
    EXPECT_EQ(ins().Warning(0), 1.5f);
    EXPECT_TRUE(ins().Change_Warn(0));
}

// A gas of three decimals shows "1.500" for 1.5: that text is the program's own, so under German
// it is confirmed unchanged and checked as 1.5, while the same text typed anew is refused.
TEST_F(SetPageTest, ThreeDecimalTextsOfTheGridReadAsWrittenUnderGerman) {
    ASSERT_TRUE(readInstrument());
    plainGases(0);
    ins().setGasDesit(0, 0.001f);
    ins().setGasPoint(0, 3);
    ins().setWarning(0, 1.5f);
    ins().setAlarm(0, 70.5f);  // above 0.6 of the full scale, in order
    const GermanLocale german;
    window->ShowSetPage();
    ASSERT_EQ(grid().textMatrix(2, 1), QStringLiteral("1.500"));
    ASSERT_EQ(grid().textMatrix(2, 2), QStringLiteral("70.500"));
    EXPECT_TRUE(typeIntoCell(2, 1, "1.500"));  // the shown text, confirmed
    EXPECT_FLOAT_EQ(ins().Warning(0), 1.5f);
    EXPECT_TRUE(red(2, 2));  // the out-of-range alarm is found in the grid's own text
    EXPECT_FALSE(typeIntoCell(2, 1, "2.500"));
    EXPECT_FLOAT_EQ(ins().Warning(0), 1.5f);
    EXPECT_TRUE(typeIntoCell(2, 1, "2,5"));
    EXPECT_FLOAT_EQ(ins().Warning(0), 2.5f);
    EXPECT_EQ(grid().textMatrix(2, 1), QStringLiteral("2.500"));
}

TEST_F(SetPageTest, RedMarksFollowTheValuesAndLeaveWhenCorrected) {
    ASSERT_TRUE(readInstrument());
    plainGases(0);
    ins().setWarning(0, 60);
    ins().setAlarm(0, 50);
    window->ShowSetPage();
    EXPECT_TRUE(red(2, 1) && red(2, 2));  // warning above alarm
    EXPECT_FALSE(red(3, 1) || red(3, 2));
    ASSERT_TRUE(typeIntoCell(2, 1, "40"));
    EXPECT_FALSE(red(2, 1) || red(2, 2));

    // Oxygen L-LL wants the warning at or above the alarm: 18 and 19 are in range but out of order.
    ins().setAlarmO2(1);
    ins().setWarning(1, 18);
    ins().setAlarm(1, 19);
    window->ShowSetPage();
    EXPECT_TRUE(red(3, 1) && red(3, 2));
    ins().setAlarmO2(0);
    window->ShowSetPage();
    EXPECT_FALSE(red(3, 1) || red(3, 2));

    // A value read from the instrument out of range is marked by the next edit's check, and the
    // mark goes once that value is corrected.
    ins().setWarning(0, 10);
    ins().setAlarm(0, 70);  // above 0.6 of the full scale, in order
    window->ShowSetPage();
    EXPECT_FALSE(red(2, 2));
    ASSERT_TRUE(typeIntoCell(2, 1, "20"));
    EXPECT_TRUE(red(2, 2));
    ASSERT_TRUE(typeIntoCell(2, 2, "55"));
    EXPECT_FALSE(red(2, 1) || red(2, 2));
    // The auto-calibration mark (hidden column) follows the check too.
    ins().setAutoCalib(1, 30);
    setControl().CheckOptionAlarmCells();
    EXPECT_TRUE(red(3, 5));
    ins().setAutoCalib(1, -101);
    setControl().CheckOptionAlarmCells();
    EXPECT_FALSE(red(3, 5));
    // Grey cells keep their grey through the checks.
    setControl().CheckOptionRangeCells();
    EXPECT_EQ(grid().cellBackColor(6, 1), setControl().fixedCellColor());
}

TEST_F(SetPageTest, ClocksAndTickCount) {
    start();
    window->cmdInst_Click(4);
    const platform::OleDate now = platform::makeDate(2025, 6, 7, 8, 9, 10);
    platform::setNowForTesting(now);
    const qint32 ticks = window->TickCount;
    setControl().tmrInter_Timer();
    EXPECT_EQ(set().lblOption[5]->text(), platform::formatDate(now, "General Date"));
    EXPECT_TRUE(set().lblOption[6]->text().isEmpty());  // no exchange yet: no instrument clock

    ASSERT_TRUE(plugIn());
    click(1);
    window->cmdInst_Click(4);
    platform::setNowForTesting(now);
    ins().setSysDateOffset(1.0 / 24);  // the instrument an hour behind
    setControl().tmrInter_Timer();
    EXPECT_EQ(set().lblOption[5]->text(), platform::formatDate(now, "General Date"));
    EXPECT_EQ(set().lblOption[6]->text(), platform::formatDate(now - 1.0 / 24, "General Date"));

    window->cmdInst_Click(0);  // another page: the count goes on
    const qint32 before = window->TickCount;
    setControl().tmrInter_Timer();
    EXPECT_EQ(window->TickCount, before + 1);
    EXPECT_GT(window->TickCount, ticks);
    platform::setNowForTesting(-1);
}

}  // namespace

namespace {

// Answers the font and colour dialogs as the user would, and passes every other question on.
class ChoosingDialogs final : public platform::Dialogs {
public:
    explicit ChoosingDialogs(platform::ScriptedDialogs& rest) : m_rest(rest) { platform::setDialogs(this); }
    ~ChoosingDialogs() override { platform::setDialogs(&m_rest); }
    int msgBox(const QString& p, int s, const QString& t) override { return m_rest.msgBox(p, s, t); }
    QString openFileName(const QString& a, const QString& b, const QString& c, int* i) override {
        return m_rest.openFileName(a, b, c, i);
    }
    QString saveFileName(const QString& a, const QString& b, const QString& c, int* i) override {
        return m_rest.saveFileName(a, b, c, i);
    }
    bool chooseFont(QFont* font) override {
        if (!fontSize) return false;
        font->setPointSizeF(fontSize);
        return true;
    }
    bool chooseColor(QColor* colour) override {
        if (!colourChoice.isValid()) return false;
        *colour = colourChoice;
        return true;
    }
    double fontSize = 0;  // 0: Cancel
    QColor colourChoice;  // invalid: Cancel

private:
    platform::ScriptedDialogs& m_rest;
};

TEST_F(SetPageTest, FontAndGraphColoursAndTheDetailSettingsDialog) {
    ASSERT_TRUE(readInstrument());
    ChoosingDialogs choosing(dialogs);
    QPushButton* font = set().cmdOptionDisp[0];
    const QString caption = font->text();
    set().cmdOptionDisp[0]->click();  // cancelled: as it was
    EXPECT_EQ(font->text(), caption);
    choosing.fontSize = 10.5;
    font->click();
    EXPECT_EQ(font->text(), modMain::DisplayFont.Name + "(10.5)");
    EXPECT_EQ(modMain::DisplayFont.Size, 10.5);

    // Each graph colour button's caption reads on its colour (black on green, white on blue).
    const auto captionReads = [this](int i) {
        const QPalette p = set().cmdOptionDisp[size_t(i)]->palette();
        return platform::contrastRatio(p.color(QPalette::ButtonText), p.color(QPalette::Button)) >= 4.5;
    };
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(captionReads(i)) << i;

    set().cmdOptionDisp[1]->click();  // cancelled: the colour stays
    EXPECT_EQ(set().cmdOptionDisp[1]->palette().color(QPalette::Button), platform::toQColor(65280));
    choosing.colourChoice = QColor(12, 34, 56);
    set().cmdOptionDisp[1]->click();
    EXPECT_EQ(set().cmdOptionDisp[1]->palette().color(QPalette::Button), QColor(12, 34, 56));
    EXPECT_TRUE(captionReads(1));
    EXPECT_EQ(modMain::GraphColor[0], platform::vbRgb(12, 34, 56));
    EXPECT_EQ(window->dataViewPage()->vokGraph->ValueColor(0), platform::vbRgb(12, 34, 56));

    // Detail Settings, cancelled: the page is filled again, which leaves the instrument's own
    // station ID, none of its names, as it is.
    ins().ClearChangeFlags();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<frmFsDialog*>(QApplication::activeModalWidget())) d->cmdCancel->click();
    });
    set().cmdOptionDisp[5]->click();
    EXPECT_FALSE(ins().Change_StationID());
    EXPECT_EQ(ins().StationID(), "STATION-A");
    for (int n = 0; n < 128; ++n) EXPECT_FALSE(ins().Change_StationList(n));
}

}  // namespace
