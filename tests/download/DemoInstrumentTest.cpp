// The demo instrument of "scripts/run --demo" against the real main window on the real serial
// port: the simulated instrument, set up as the demo sets it up, at the other end of a
// pseudo-terminal. A newcomer takes the main roads with it as it comes: Update on the Set page
// writes a changed user ID without any other edit, a warning of an interval trend opens the alarm
// trend recorded around it, every log agrees with its own samples and with the other logs, and
// after a power-off the instrument answers again, its memory as the erase left it.
#include <QLineEdit>

#include <chrono>
#include <cmath>

#include "core/modCalDue.h"
#include "core/modGasCommon.h"
#include "device/progress/frmUpload.h"
#include "download/DownloadPage.h"
#include "download/InstrumentInfoPage.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "platform/VbFormat.h"
#include "platform/widgets/RichLog.h"
#include "records/LogType.h"
#include "records/clsInterval.h"
#include "settings/SetControl.h"
#include "settings/SetPage.h"
#include "settings/frmFsDialog.h"
#include "tests/download/DemoInstrumentFixture.h"
#include "tests/support/PersonEdit.h"
#include "view/DrillDown.h"

namespace {

using platform::OleDate;

class DemoInstrumentTest : public DemoInstrumentFixture {};

QByteArray field16(const QByteArray& bytes) {
    return bytes.leftJustified(16, ' ', true);
}

TEST_F(DemoInstrumentTest, UpdateOnTheSetPageWritesAChangedUserIdWithoutAnyOtherEdit) {
    ASSERT_TRUE(connectAndRead());
    window->cmdInst_Click(4);
    const platform::FlexGrid& grid = *window->setPage()->vfgOption;
    for (int row = 2; row < grid.rows(); ++row)
        for (int col = 1; col < grid.cols(); ++col)
            EXPECT_NE(grid.cellBackColor(row, col), QColor(255, 0, 0))
                << grid.textMatrix(row, 0).toStdString() << ", column " << col << ": "
                << grid.textMatrix(row, col).toStdString();

    writesReceived();
    dialogs.prompts.clear();
    QLineEdit& user = *window->setPage()->txtOption[2];
    testsupport::editBox(user, QStringLiteral("DEMO02"));
    EXPECT_TRUE(window->setControl()->UpdateInstrument()) << dialogs.prompts.join(" | ").toStdString();
    EXPECT_EQ(dialogs.prompts, (QStringList{modMain::LoadResText(5309), modMain::LoadResText(5311)}));
    EXPECT_EQ(writesReceived(), (QList<QByteArray>{"XZ,W," + field16("DEMO02"), "DW,W,"}));
    EXPECT_EQ(pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.value("XZ"); }),
              field16("DEMO02"));
}

TEST_F(DemoInstrumentTest, AWarningOfAnIntervalTrendOpensTheAlarmTrendRecordedAroundIt) {
    ASSERT_TRUE(connectAndDownload());
    const platform::RecordSet trends = query(
        QStringLiteral("SELECT SeqNo, Dates FROM Log_Head WHERE Types = ?"), {records::kTypeAlarmTrend});
    ASSERT_GT(trends.rowCount(), 0);
    int warnings = 0, alarms = 0;
    for (const qint64 seqNo : logsOf({records::kTypeInterval})) {
        view(records::kTypeInterval, seqNo);
        const platform::FlexGrid& grid = *window->dataViewPage()->vfgBrowse;
        for (int row = 1; row < grid.rows(); ++row) {
            for (int col = 2; col < grid.cols(); ++col) {
                if (grid.colHidden(col)) continue;  // the table shows two gases
                const QString text = grid.textMatrix(row, col);
                if (text != QLatin1String("WARNING") && text != QLatin1String("ALARM")) continue;
                SCOPED_TRACE((grid.textMatrix(row, 1) + " " + text).toStdString());
                (text == QLatin1String("WARNING") ? warnings : alarms)++;
                dialogs.prompts.clear();
                const Drill d = clickCell(row, col);
                EXPECT_TRUE(d.opened) << dialogs.prompts.join(" | ").toStdString();
                // The trend opened is one recorded within the search window around the event.
                bool near = false;
                for (int t = 0; t < trends.rowCount(); ++t) {
                    if (trends.toInt(t, QStringLiteral("SeqNo")) != d.seqNo) continue;
                    const double s =
                        (trends.toDate(t, QStringLiteral("Dates")) - DrillDown::DrillBaseDate) / kSecond;
                    near = s >= -30.5 && s <= 45.5;
                }
                EXPECT_TRUE(near) << "alarm trend " << d.seqNo;
            }
        }
    }
    EXPECT_GE(warnings, 2) << "a leaking valve and a sewer";
    EXPECT_GE(alarms, 1) << "the sewer";
}

// "Detail Settings" pressed while "Update" writes to the instrument: the settings window does not
// open above the write (which has no Cancel), the information log says to wait, and the write goes
// on to its result.
TEST_F(DemoInstrumentTest, DetailSettingsDoNotOpenAboveAWriteToTheInstrument) {
    ASSERT_TRUE(connectAndRead());
    window->cmdInst_Click(4);
    writesReceived();
    dialogs.prompts.clear();
    QLineEdit& user = *window->setPage()->txtOption[2];
    testsupport::editBox(user, QStringLiteral("DEMO02"));
    bool pressed = false, opened = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!w || !qobject_cast<frmFsDialog*>(w)) return;
        opened = true;
        w->reject();
    });
    watch.start();
    // Pressed from the event loop once the first frame of the write is out.
    const QMetaObject::Connection sent = QObject::connect(&window->uclLM7726(), &uclLmif::StsTransmit, [&] {
        if (pressed) return;
        pressed = true;
        QTimer::singleShot(0, window->setPage()->cmdOptionDisp[5], &QPushButton::click);
    });
    EXPECT_TRUE(window->setControl()->UpdateInstrument());
    QObject::disconnect(sent);
    watch.stop();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(window->downloadPage()->rtbLog->logText().contains(modMain::LoadResText(5812).trimmed()));
    EXPECT_EQ(dialogs.prompts, (QStringList{modMain::LoadResText(5309), modMain::LoadResText(5311)}));
    EXPECT_EQ(writesReceived(), (QList<QByteArray>{"XZ,W," + field16("DEMO02"), "DW,W,"}));
}

// Max, Min, their times and the average of a gas over a loaded log's samples.
struct Summary {
    float max = -1, min = -1;
    OleDate maxAt = 0, minAt = 0;
    double sum = 0;
    int count = 0;
};

Summary summaryOfSamples(const clsInterval& log, int gas) {
    Summary s;
    for (qint32 r = 0; r < log.DataCount(); ++r) {
        const float v = log.GasValue(gas, r).toFloat();
        if (s.count == 0 || v > s.max) {
            s.max = v;
            s.maxAt = log.DateTimes(r);
        }
        if (s.count == 0 || v < s.min) {
            s.min = v;
            s.minAt = log.DateTimes(r);
        }
        s.sum += v;
        ++s.count;
    }
    return s;
}

TEST_F(DemoInstrumentTest, EveryTrendsSummaryAgreesWithItsSamplesWithinTheFullScale) {
    ASSERT_TRUE(connectAndDownload());
    const std::vector<qint64> logs = logsOf({records::kTypeInterval, records::kTypeBarHole});
    ASSERT_GE(logs.size(), 2u);
    for (const qint64 seqNo : logs) {
        clsInterval log;
        log.setSeqNo(seqNo);
        log.ReLoad();
        const std::string name = log.GasBaseInfo(records::kBaseNames).toString().toStdString();
        SCOPED_TRACE(name);
        ASSERT_GT(log.DataCount(), 0);
        const OleDate start = records::toOleDate(log.GasBaseInfo(records::kBaseDates));
        const OleDate last = records::toOleDate(log.GasBaseInfo(records::kBaseLast));
        EXPECT_LT(start, last) << "the sampling period ends after it starts";
        EXPECT_NEAR(last, log.DateTimes(log.DataCount() - 1), kSecond / 2) << "it ends with the last sample";
        for (int g = 0; g < 5; ++g) {
            if (!log.GasListInfo(g, records::kGasEnable).toBool()) continue;
            SCOPED_TRACE(log.GasListInfo(g, records::kGasName).toString().toStdString());
            const Summary s = summaryOfSamples(log, g);
            const float full = log.GasListInfo(g, records::kGasFull).toFloat();
            EXPECT_GE(s.min, 0);
            EXPECT_LE(s.max, full) << "within the full scale";
            EXPECT_FLOAT_EQ(log.GasListInfo(g, records::kGasMax).toFloat(), s.max);
            EXPECT_FLOAT_EQ(log.GasListInfo(g, records::kGasMin).toFloat(), s.min);
            EXPECT_NEAR(records::toOleDate(log.GasListInfo(g, records::kGasMaxDate)), s.maxAt, kSecond / 2);
            EXPECT_NEAR(records::toOleDate(log.GasListInfo(g, records::kGasMinDate)), s.minAt, kSecond / 2);
            EXPECT_NEAR(log.GasListInfo(g, records::kGasAvr).toDouble(), s.sum / s.count,
                        log.GasListInfo(g, records::kGasDesit).toDouble());
        }

        // As the Data View shows it: the combustible gas's maximum, in vol% when it went over the
        // %LEL range, and no reading over the scale.
        view(log.GasBaseInfo(records::kBaseSampling).toInt() == 1 ? records::kTypeBarHole
                                                                  : records::kTypeInterval,
             seqNo);
        const platform::FlexGrid& summary = *window->dataViewPage()->vfgSummary;
        const int shown = log.GasListInfo(4, records::kGasMax).toFloat() > 0 ? 4 : 0;
        EXPECT_EQ(summary.textMatrix(10, 1),
                  modGasCommon::GasValueText(log.GasListInfo(shown, records::kGasMax).toFloat(),
                                             qint16(log.GasListInfo(shown, records::kGasPoint).toInt())) +
                      " " + log.GasListInfo(shown, records::kGasUnit).toString());
        const platform::FlexGrid& table = *window->dataViewPage()->vfgBrowse;
        for (int row = 1; row < table.rows(); ++row)
            for (int col = 2; col < table.cols(); ++col)
                ASSERT_NE(table.textMatrix(row, col), QLatin1String("OVER")) << "row " << row;
    }
}

TEST_F(DemoInstrumentTest, TheLogsAgreeWithOneAnother) {
    ASSERT_TRUE(connectAndDownload());

    // Every warning and alarm of an interval trend is an alarm event of the same gas at the same
    // second, with an alarm trend recorded within the search window around it, and the readings
    // after it are at the level it names.
    const platform::RecordSet events = query(QStringLiteral(
        "SELECT e.*, h.Gas1Warning, h.Gas2Warning, h.Gas3Warning, h.Gas4Warning, h.Gas5Warning, h.Gas1Alarm, "
        "h.Gas2Alarm, h.Gas3Alarm, h.Gas4Alarm, h.Gas5Alarm "
        "FROM Interval_Event e JOIN Log_Head h ON h.SeqNo = e.RelNo"));
    int levels = 0;
    for (int r = 0; r < events.rowCount(); ++r) {
        for (int g = 1; g <= 5; ++g) {
            const qint64 code = events.toInt(r, QStringLiteral("Gas%1Event").arg(g));
            if (code != -103 && code != -104) continue;
            ++levels;
            const OleDate at = events.toDate(r, QStringLiteral("Datetimes"));
            SCOPED_TRACE(platform::toSqlText(at).toStdString());
            EXPECT_EQ(query(QStringLiteral("SELECT * FROM Alarm_Event WHERE GasNo = ? AND Alarm_Type = ? AND "
                                           "Dates = ?"),
                            {g - 1, code, platform::SqlDate{at}})
                          .rowCount(),
                      1);
            EXPECT_EQ(
                query(QStringLiteral("SELECT * FROM Log_Head WHERE Types = 2 AND Dates >= ? AND Dates <= ?"),
                      {platform::SqlDate{platform::addSeconds(at, -30)},
                       platform::SqlDate{platform::addSeconds(at, 45)}})
                    .rowCount(),
                1);
            clsInterval log;
            log.setSeqNo(events.toInt(r, QStringLiteral("RelNo")));
            log.ReLoad();
            const double level =
                events.toDouble(r, QStringLiteral("Gas%1%2").arg(g).arg(code == -103 ? "Warning" : "Alarm"));
            for (qint32 s = 0; s < log.DataCount(); ++s) {
                if (log.DateTimes(s) < at) continue;
                EXPECT_GE(log.GasValue(g - 1, s).toDouble(), level) << "the sample after the event";
                break;
            }
        }
    }
    EXPECT_EQ(levels, rows("Alarm_Event")) << "and no alarm event without its interval-trend event";

    // A bump test passes when its reading is within a fifth of the test gas, and fails otherwise;
    // it tests the %LEL range and oxygen.
    const platform::RecordSet bumps = query(QStringLiteral("SELECT * FROM Bump"));
    ASSERT_GT(bumps.rowCount(), 0);
    int failed = 0;
    for (int r = 0; r < bumps.rowCount(); ++r) {
        for (int g = 1; g <= 5; ++g) {
            const bool tested = g <= 2;
            EXPECT_EQ(bumps.toInt(r, QStringLiteral("Gas%1Judge").arg(g)) > 0, tested) << "gas " << g;
            if (!tested) continue;
            const double reading = bumps.toDouble(r, QStringLiteral("Gas%1Before").arg(g));
            const double gas = bumps.toDouble(r, QStringLiteral("Gas%1After").arg(g));
            const bool pass = std::fabs(reading - gas) <= gas / 5 + 1e-6;
            EXPECT_EQ(bumps.toInt(r, QStringLiteral("Gas%1Judge").arg(g)), pass ? 2 : 1)
                << "gas " << g << ": " << reading << " of " << gas;
            failed += pass ? 0 : 1;
        }
    }
    EXPECT_GE(failed, 1) << "one failed test to show";
    // A bump test before each working day: every day with a trend has one before the trend began.
    const platform::RecordSet worked =
        query(QStringLiteral("SELECT Dates FROM Log_Head WHERE Types IN (?, ?)"),
              {records::kTypeInterval, records::kTypeBarHole});
    ASSERT_GT(worked.rowCount(), 0);
    for (int r = 0; r < worked.rowCount(); ++r) {
        const OleDate began = worked.toDate(r, QStringLiteral("Dates"));
        bool bumped = false;
        for (int b = 0; b < bumps.rowCount(); ++b) {
            const OleDate at = bumps.toDate(b, QStringLiteral("Dates"));
            bumped = bumped || (std::floor(at) == std::floor(began) && at < began);
        }
        EXPECT_TRUE(bumped) << platform::formatDate(began, QStringLiteral("General Date")).toStdString();
    }

    // Trouble events hold trouble codes; the failed span is that of the gas whose bump test failed.
    const platform::RecordSet troubles =
        query(QStringLiteral("SELECT GasName, Alarm_Type FROM Trouble_Event"));
    ASSERT_GT(troubles.rowCount(), 0);
    int spans = 0;
    for (int r = 0; r < troubles.rowCount(); ++r) {
        const qint64 code = troubles.toInt(r, QStringLiteral("Alarm_Type"));
        EXPECT_TRUE(code <= -130 && code >= -157) << code;
        if (code != -131) continue;
        ++spans;
        EXPECT_EQ(query(QStringLiteral("SELECT * FROM Bump WHERE Gas1Judge = 1")).rowCount(), 1);
        EXPECT_EQ(troubles.toText(r, QStringLiteral("GasName")),
                  modGasCommon::GasCaption(window->CurrentInstrument(), 0));
    }
    EXPECT_EQ(spans, 1);

    // Dates over the weeks before now, as an instrument in use has them.
    const OleDate now = platform::fromQDateTime(m_started);
    const platform::RecordSet dated =
        query(QStringLiteral("SELECT Dates FROM Log_Head WHERE Types IN (1, 2, 9, 11) UNION ALL SELECT Dates "
                             "FROM Alarm_Event UNION ALL "
                             "SELECT Dates FROM Trouble_Event UNION ALL SELECT Dates FROM Power_Event UNION "
                             "ALL SELECT Dates FROM Bump "
                             "UNION ALL SELECT Dates FROM cHistory"));
    OleDate oldest = now;
    for (int r = 0; r < dated.rowCount(); ++r) {
        const OleDate d = dated.toDate(r, QStringLiteral("Dates"));
        EXPECT_LT(d, now);
        EXPECT_GT(d, now - 60);
        oldest = std::min(oldest, d);
    }
    EXPECT_LT(oldest, now - 21) << "spread over weeks";

    // The newest calibration of the history is the latest one on the Instrument Information page.
    const platform::RecordSet newest =
        query(QStringLiteral("SELECT * FROM cHistory ORDER BY Dates DESC LIMIT 1"));
    ASSERT_EQ(newest.rowCount(), 1);
    window->cmdInst_Click(1);
    const clsInstrument& ins = window->CurrentInstrument();
    const platform::FlexGrid& cal = *window->instrumentInfoPage()->vfgInst;
    for (int g = 0; g < 5; ++g) {
        SCOPED_TRACE(ins.GasName(g).toStdString());
        if (!ins.GasEnabled(g)) {
            EXPECT_EQ(cal.textMatrix(g + 2, 2), QStringLiteral("-----")) << "no sensor, no calibration";
            continue;
        }
        const qint16 point = ins.GasPoint(g);
        EXPECT_EQ(cal.textMatrix(g + 2, 1),
                  modCalDue::FormatCalDate(newest.toDate(0, QStringLiteral("Dates"))));
        EXPECT_EQ(cal.textMatrix(g + 2, 2),
                  modGasCommon::GasValueText(
                      float(newest.toDouble(0, QStringLiteral("Gas%1Before").arg(g + 1))), point));
        EXPECT_EQ(cal.textMatrix(g + 2, 3),
                  modGasCommon::GasValueText(
                      float(newest.toDouble(0, QStringLiteral("Gas%1After").arg(g + 1))), point));
    }
}

// The texts of a grid's visible cells in one row or column from a given cell on.
QStringList visibleRow(const platform::FlexGrid& grid, int row, int fromCol) {
    QStringList out;
    for (int col = fromCol; col < grid.cols(); ++col)
        if (!grid.colHidden(col)) out << grid.textMatrix(row, col);
    return out;
}
QStringList visibleColumn(const platform::FlexGrid& grid, int col, int fromRow) {
    QStringList out;
    for (int row = fromRow; row < grid.rows(); ++row)
        if (!grid.rowHidden(row)) out << grid.textMatrix(row, col);
    return out;
}
int rowsEndingIn(const platform::FlexGrid& grid, int col, const QString& end) {
    int n = 0;
    for (int row = 1; row < grid.rows(); ++row) n += grid.textMatrix(row, col).endsWith(end) ? 1 : 0;
    return n;
}

// The pages show gas 1 (or gas 5, the combustible gas's vol% range, in its place) and gas 2: the
// demo's logs carry these gases and no other, so the Set page, the tables, the sheets and the
// calibration history name the same ones, and gas 5's readings show where gas 1 is at its full
// scale.
TEST_F(DemoInstrumentTest, EveryGasTheLogsCarryIsAGasThePagesShow) {
    ASSERT_TRUE(connectAndDownload());
    const QString none = QStringLiteral("----(---)");
    const QString vol = QStringLiteral(" vol%");

    // The Set page's sensor grid: gases 1, 2 and 5, each fitted.
    window->cmdInst_Click(4);
    const QStringList gases = visibleColumn(*window->setPage()->vfgOption, 0, 2);
    ASSERT_EQ(gases.size(), 3) << gases.join(" | ").toStdString();
    EXPECT_FALSE(gases.contains(none)) << gases.join(" | ").toStdString();
    EXPECT_TRUE(gases[2].contains(QStringLiteral("vol%"))) << gases[2].toStdString();

    // Every stored log names these gases in slots 1, 2 and 5, and none in slots 3 and 4; a slot
    // without a sensor has no calibration or bump-test reading.
    const platform::RecordSet heads =
        query(QStringLiteral("SELECT * FROM Log_Head WHERE Types <> ?"), {records::kTypePowerEvents});
    ASSERT_GT(heads.rowCount(), 0);
    for (int r = 0; r < heads.rowCount(); ++r) {
        SCOPED_TRACE(heads.toText(r, QStringLiteral("Names")).toStdString());
        for (int g = 1; g <= 5; ++g)
            EXPECT_EQ(heads.toText(r, QStringLiteral("Gas%1Name").arg(g)).trimmed().isEmpty(),
                      g == 3 || g == 4)
                << "gas " << g;
    }
    for (const char* table : {"cHistory", "Bump"}) {
        const platform::RecordSet rs = query(QStringLiteral("SELECT * FROM %1").arg(table));
        ASSERT_GT(rs.rowCount(), 0) << table;
        for (int r = 0; r < rs.rowCount(); ++r)
            for (int g : {3, 4})
                EXPECT_EQ(rs.toDouble(r, QStringLiteral("Gas%1Before").arg(g)), -101) << table;
    }

    // Alarm and trouble events name gas 1 or gas 2 as the Set page does, or the instrument's body.
    const platform::RecordSet named =
        query(QStringLiteral("SELECT GasName FROM Alarm_Event UNION ALL SELECT GasName FROM Trouble_Event"));
    ASSERT_GT(named.rowCount(), 0);
    for (int r = 0; r < named.rowCount(); ++r) {
        const QString name = named.toText(r, QStringLiteral("GasName"));
        EXPECT_TRUE(name == gases[0] || name == gases[1] || name == QLatin1String("Body"))
            << name.toStdString();
    }

    // The Data View: an interval trend's table shows gases 1 and 2, the calibration history every
    // slot, gases 1, 2 and 5 with their readings and slots 3 and 4 without a gas; the calibration
    // history's sheet on the Data page the same.
    const platform::FlexGrid& table = *window->dataViewPage()->vfgBrowse;
    for (const qint64 seqNo : logsOf({records::kTypeInterval})) {
        view(records::kTypeInterval, seqNo);
        EXPECT_EQ(visibleRow(table, 0, 2), gases.mid(0, 2));
    }
    const std::vector<qint64> history = logsOf({records::kTypeHistory});
    ASSERT_EQ(history.size(), 1u);
    view(records::kTypeHistory, history[0]);
    EXPECT_EQ(visibleRow(table, 0, 3), (QStringList{gases[0], gases[1], none, none, gases[2]}));
    for (int row : {1, 2})
        for (const int col : {3, 4, 7}) {
            const QString reading = table.textMatrix(row, col);
            EXPECT_TRUE(reading.endsWith(QStringLiteral("%LEL")) || reading.endsWith(QStringLiteral("vol%")))
                << reading.toStdString();
        }
    window->dataControl()->ShowLogProperties(QString::number(history[0]) + QStringLiteral(" H"));
    const platform::FlexGrid& sheet = *window->dataPage()->vfgLog;
    EXPECT_EQ(visibleColumn(sheet, 1, 1).mid(0, 5), (QStringList{gases[0], gases[1], none, none, gases[2]}));

    // Gas 5's vol% readings: the trend whose combustible gas went over the %LEL range shows its
    // maximum in vol% in the summary and the property sheet, its readings in vol% in the table
    // while the instrument showed them so, and the alarm trend opened from its warning shows them
    // where gas 1 is at its full scale.
    const platform::RecordSet over =
        query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? AND Gas5Max > 0"),
              {records::kTypeInterval});
    ASSERT_EQ(over.rowCount(), 1);
    const qint64 sewer = over.toInt(0, QStringLiteral("SeqNo"));
    window->dataControl()->ShowLogProperties(QString::number(sewer) + QStringLiteral(" G"));
    EXPECT_TRUE(sheet.textMatrix(10, 1).endsWith(vol)) << sheet.textMatrix(10, 1).toStdString();
    view(records::kTypeInterval, sewer);
    const platform::FlexGrid& summary = *window->dataViewPage()->vfgSummary;
    EXPECT_TRUE(summary.textMatrix(10, 1).endsWith(vol)) << summary.textMatrix(10, 1).toStdString();
    EXPECT_GE(rowsEndingIn(table, 2, vol), 10) << "a few minutes of 10 s samples";
    int warning = -1;
    for (int row = 1; row < table.rows() && warning < 0; ++row)
        if (table.textMatrix(row, 2) == QLatin1String("WARNING")) warning = row;
    ASSERT_GT(warning, 0);
    int volRows = 0;
    const Drill d = clickCell(warning, 2, [&](frmIntermittence& w) {
        const platform::FlexGrid& drill = *w.vfgBrowse;
        volRows = rowsEndingIn(drill, 2, vol);
        for (int row = 1; row < drill.rows(); ++row)
            if (drill.textMatrix(row, 2).endsWith(vol)) EXPECT_GT(row, 361) << "after the alarm moment";
    });
    EXPECT_TRUE(d.opened);
    EXPECT_GE(volRows, 60) << "a minute and more of 1 s samples";
}

TEST_F(DemoInstrumentTest, AfterAPowerOffTheInstrumentAnswersAgainAsTheEraseLeftIt) {
    ASSERT_TRUE(connectAndRead());
    dialogs.msgBoxAnswers = {platform::vbYes};
    window->downloadControl()->cmdDown_Click(3);  // Clear Logger Data
    const QByteArray erased(zdsim::kImageSize, char(0xFF));
    ASSERT_TRUE(pty.withSimulator([&](zdsim::InstrumentSimulator& s) { return s.image() == erased; }));

    // The instrument's clock is read before the computer's at the power-off and after it once the
    // instrument is back, so a clock that ran on the whole time has gained at least as much as the
    // computer's, however long the machine took between the steps.
    using Steady = std::chrono::steady_clock;
    const auto instrumentClock = [this] {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.clock(); });
    };
    const QDateTime clockBefore = instrumentClock();
    const Steady::time_point before = Steady::now();
    dialogs.msgBoxAnswers = {platform::vbYes};
    window->downloadControl()->cmdDown_Click(4);  // Power Off
    EXPECT_FALSE(window->uclLM7726().Connected());
    ASSERT_TRUE(waitFor([this] { return window->uclLM7726().Connected(); }))
        << "switched on again, the instrument answers the program's connect";
    ASSERT_TRUE(read());
    EXPECT_TRUE(pty.withSimulator([&](zdsim::InstrumentSimulator& s) { return s.image() == erased; }));
    const qint64 pcMs = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - before).count();
    const qint64 instrumentMs = clockBefore.msecsTo(instrumentClock());
    EXPECT_GE(pcMs, demoinstrument::kPowerOnAfterMs);
    // Its clock ran on while it was off (a stopped clock lags by the whole time off).
    EXPECT_GE(instrumentMs, pcMs - 5) << "the instrument's clock stood still for part of the time";
}

}  // namespace
