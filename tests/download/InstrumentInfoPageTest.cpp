// The Instrument Information page and the Download page's identity labels: the empty form before
// any read and after a power-off, the data form after a read, the due cell's rule and the gases
// that the settings lock on.
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "core/clsInstrument.h"
#include "core/modGasCommon.h"
#include "download/InstrumentInfoPage.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "tests/core/CalDueCases.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/WholeCells.h"

namespace {

using platform::makeDate;

class InstrumentInfoPageTest : public DownloadFixture {
protected:
    InstrumentInfoPage& info() { return *window->instrumentInfoPage(); }
    platform::FlexGrid& cal() { return *info().vfgInst; }
    platform::FlexGrid& setPoints() { return *info().vfgInstSensor; }
    QStringList row(platform::FlexGrid& g, int r) {
        QStringList out;
        for (int c = 0; c < g.cols(); ++c) out << g.textMatrix(r, c);
        return out;
    }
    bool readInstrument() {
        click(1);
        return window->CurrentInstrument().CommFlags();
    }
    // The page of an instrument read, at the first sizes of an 800x600 and a 1280x1024 screen: every
    // text of both grids whole in its column.
    void expectEveryTextWhole() {
        start();
        ASSERT_TRUE(plugIn());
        ASSERT_TRUE(readInstrument());
        window->cmdInst[1]->click();
        for (const QSize size : {QSize(776, 550), QSize(1024, 614)}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
            window->setMinimumSize(0, 0);  // the offscreen screen would bound the larger size
            window->resize(size);
            QCoreApplication::processEvents();
            for (platform::FlexGrid* g : {&cal(), &setPoints()}) {
                ASSERT_TRUE(g->isVisible());
                const testsupport::CellsRead read = testsupport::readCells(*g);
                EXPECT_GT(read.read, 10) << g->objectName().toStdString();
                EXPECT_EQ(read.cut, QStringList()) << g->objectName().toStdString();
            }
        }
    }
};

TEST_F(InstrumentInfoPageTest, EveryTextShowsWholeInEnglish) {
    expectEveryTextWhole();
}

TEST_F(InstrumentInfoPageTest, EveryTextShowsWholeInJapanese) {
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    expectEveryTextWhole();
}

TEST_F(InstrumentInfoPageTest, EmptyFormBeforeAnyReadListsTheSettingsGases) {
    start();
    control->ShowInstrumentInfo(window->CurrentInstrument());
    EXPECT_EQ(info().title(), QStringLiteral("Instrument Information [No connected]"));
    EXPECT_TRUE(info().lblInst[3]->text().isEmpty());
    ASSERT_EQ(cal().rows(), 7);
    ASSERT_EQ(cal().cols(), 6);
    EXPECT_EQ(row(cal(), 0).mid(1), QStringList(5, QStringLiteral("Calibration History")));
    EXPECT_EQ(row(cal(), 1),
              (QStringList{"Gas", "Calib.Date", "Before", "After", "A.Cal.", "Cal.Due(Days)"}));
    const clsInstrument& s = modMain::SettingsInstrument();
    for (int g = 0; g < 5; ++g) {
        const QString caption =
            modGasCommon::GasCaptionText(s.GasName(g), s.GasUnit(g), s.GasFullScale(g), s.GasPoint(g));
        EXPECT_EQ(row(cal(), g + 2), (QStringList{caption, "", "-----", "-----", "-----", ""})) << g;
        EXPECT_EQ(row(setPoints(), g + 2), (QStringList{caption, "-----", "-----", "-----", "-----"})) << g;
    }
    EXPECT_TRUE(setPoints().colHidden(3));
    EXPECT_TRUE(setPoints().colHidden(4));
    EXPECT_EQ(row(setPoints(), 1), (QStringList{"Gas", "Warning", "Alarm", "STEL", "TWA"}));
}

TEST_F(InstrumentInfoPageTest, DataFormAfterAReadAndEmptyAgainAfterPowerOff) {
    modMain::GasLocked[4] = true;  // the settings force the fifth channel on
    start();
    ASSERT_TRUE(plugIn());
    ASSERT_TRUE(readInstrument());
    clsInstrument& ins = window->CurrentInstrument();
    // The locked gas the instrument reports off is enabled and marked for the next Update.
    EXPECT_TRUE(ins.GasEnabled(4));
    EXPECT_TRUE(ins.Change_GasEnable(4));

    control->ShowInstrumentInfo(ins);
    EXPECT_EQ(info().title(), QStringLiteral("Instrument Information [Connected]"));
    EXPECT_EQ(info().lblInst[3]->text(), ins.SerialNo());
    EXPECT_EQ(info().lblInst[7]->text(),
              QString::number(ins.RomNumber()).rightJustified(5, QLatin1Char('0')));
    EXPECT_TRUE(info().lblInst[7]->isHidden());
    EXPECT_EQ(page().lblStatus[5]->text(), ins.SerialNo());
    EXPECT_EQ(page().lblStatus[7]->text(), ins.UserID());
    EXPECT_EQ(setPoints().textMatrix(2, 0), modGasCommon::GasCaption(ins, 0));
    EXPECT_EQ(setPoints().textMatrix(2, 1), modGasCommon::GasValueText(ins.Warning(0), ins.GasPoint(0)));
    EXPECT_EQ(setPoints().textMatrix(3, 2), modGasCommon::GasValueText(ins.Alarm(1), ins.GasPoint(1)));
    for (int g = 0; g < 5; ++g) {
        if (ins.GasEnabled(g)) continue;
        EXPECT_EQ(row(cal(), g + 2).mid(1), QStringList(5, QStringLiteral("-----"))) << g;
    }

    // After the power-off the device control is idle: the empty form, although the object holds data.
    dialogs.msgBoxAnswers.push_back(platform::vbYes);
    click(4);
    ins.setCommFlags(true);
    control->ShowInstrumentInfo(ins);
    EXPECT_EQ(info().title(), QStringLiteral("Instrument Information [No connected]"));
    control->ShowDownloadStatus();
    EXPECT_TRUE(page().lblStatus[5]->text().isEmpty());
}

TEST_F(InstrumentInfoPageTest, DueCellByDaysLeft) {
    // Calibrated 2024-01-10 09:00 with a 30-day limit: due 2024-02-09 09:00, compared with the
    // moment, not the day. Calibrated at 12:00 with a 90-day limit for the halves (to even).
    const platform::OleDate at9 = makeDate(2024, 1, 10, 9, 0, 0), at12 = makeDate(2024, 1, 1, 12, 0, 0);
    struct Case {
        platform::OleDate calib;
        int limit;
        platform::OleDate now;
        int limitDays;
        int state;
        int days;
    } cases[] = {
        {at9, 30, makeDate(2024, 2, 9, 8, 59, 0), 0, 0, 0},  // one minute before the due moment
        {at9, 30, makeDate(2024, 2, 9, 8, 59, 0), 1, 1, 0},
        {at9, 30, makeDate(2024, 2, 9, 9, 1, 0), 0, 2, 0},    // one minute after: expired the same day
        {at12, 90, makeDate(2024, 3, 28, 0, 0, 0), 3, 0, 4},  // 3.5 days: 4
        {at12, 90, makeDate(2024, 3, 29, 0, 0, 0), 3, 1, 2},  // 2.5 days: 2
        {at12, 90, makeDate(2024, 1, 20, 0, 0, 0), 5, 0, 72},
        {at12, 90, makeDate(2023, 12, 31, 0, 0, 0), 0, 2, 92},  // calibrated later than now: due now
    };
    for (const Case& c : cases) {
        int days = 99;
        EXPECT_EQ(DownloadControl::CalDueState(c.calib, c.limit, c.limitDays, c.now, &days), c.state)
            << platform::formatDate(c.now, QStringLiteral("General Date")).toStdString();
        if (c.state != 2) {
            EXPECT_EQ(days, c.days);
        }
    }
    EXPECT_TRUE(DownloadControl::FormatCalDate(makeDate(1999, 12, 31)).isEmpty());
    EXPECT_TRUE(DownloadControl::FormatCalDate(-101).isEmpty());
    EXPECT_EQ(DownloadControl::FormatCalDate(makeDate(2000, 1, 1)), "No date (clock reset)");
}

// The page reads the rule every page reads: the calibration date's cell and the due cell of each
// case, in the page's own words (a plain day count while not due).
TEST_F(InstrumentInfoPageTest, EveryDueCaseOnThePage) {
    start();
    ASSERT_TRUE(plugIn());
    ASSERT_TRUE(readInstrument());
    clsInstrument& ins = window->CurrentInstrument();
    ASSERT_TRUE(ins.GasEnabled(0));
    for (const caldue::Case& c : caldue::cases()) {
        SCOPED_TRACE(c.what);
        platform::setNowForTesting(c.now);
        modMain::LimitDays = qint16(c.limitDays);
        ins.setCalLimit(qint16(c.calLimit));
        ins.setCalibDate(0, c.cal);
        control->ShowInstrumentInfo(ins);
        const QString date = c.due == caldue::Due::NoDate ? QString()
                             : modCalDue::IsResetClockDate(c.cal)
                                 ? QStringLiteral("No date (clock reset)")
                                 : platform::formatDate(c.cal, "General Date");
        EXPECT_EQ(cal().textMatrix(2, 1), date);
        switch (c.due) {
            case caldue::Due::NoDate:
                EXPECT_EQ(cal().textMatrix(2, 5), QString());
                EXPECT_EQ(cal().cellBackColor(2, 5), std::nullopt);
                break;
            case caldue::Due::Now:
                EXPECT_EQ(cal().textMatrix(2, 5), "Now");
                EXPECT_EQ(cal().cellBackColor(2, 5), QColor(255, 0, 0));
                break;
            case caldue::Due::Soon:
                EXPECT_EQ(cal().textMatrix(2, 5), QStringLiteral("Remaining %1 Day").arg(c.daysLeft));
                EXPECT_EQ(cal().cellBackColor(2, 5), QColor(255, 128, 0));
                break;
            case caldue::Due::Current:
                EXPECT_EQ(cal().textMatrix(2, 5), QString::number(c.daysLeft));
                EXPECT_EQ(cal().cellBackColor(2, 5), std::nullopt);
                break;
        }
    }
    platform::setNowForTesting(-1);
    modMain::LimitDays = 0;
}

TEST_F(InstrumentInfoPageTest, DueCellOnThePage) {
    start();
    ASSERT_TRUE(plugIn());
    ASSERT_TRUE(readInstrument());
    clsInstrument& ins = window->CurrentInstrument();
    ASSERT_TRUE(ins.GasEnabled(0) && ins.GasEnabled(1) && ins.GasEnabled(2));
    const platform::OleDate today = std::floor(platform::now());
    platform::setNowForTesting(today + 0.25);  // 06:00: the due moments below are whole days away
    ins.setCalLimit(90);
    ins.setCalibDate(0, today - 100);  // overdue
    ins.setCalibDate(1, today - 89);   // one day left
    ins.setCalibDate(2, -101);         // no date: no due cell, values still written
    modMain::LimitDays = 5;
    control->ShowInstrumentInfo(ins);
    EXPECT_EQ(cal().textMatrix(2, 5), QStringLiteral("Now"));
    EXPECT_EQ(cal().cellBackColor(2, 5), QColor(255, 0, 0));
    EXPECT_EQ(cal().textMatrix(3, 5), QStringLiteral("Remaining 1 Day"));
    EXPECT_EQ(cal().cellBackColor(3, 5), QColor(255, 128, 0));
    EXPECT_TRUE(cal().textMatrix(4, 1).isEmpty());
    EXPECT_TRUE(cal().textMatrix(4, 5).isEmpty());
    EXPECT_EQ(cal().textMatrix(4, 2), modGasCommon::GasValueText(ins.CalibBefore(2), ins.GasPoint(2)));
    // One minute past the due moment of gas 1 on its due day: expired.
    ins.setCalibDate(1, today - 90 + 0.25 - 1.0 / 1440);
    control->ShowInstrumentInfo(ins);
    EXPECT_EQ(cal().textMatrix(3, 5), QStringLiteral("Now"));
    platform::setNowForTesting(-1);
    modMain::LimitDays = 0;
}

}  // namespace
