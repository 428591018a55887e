#pragma once
// Set-up of the Data View tests: a data location in a temporary folder with a log database filled by
// the real import of a memory image (the collections read the image file and store every log, as the
// download does), the Data View page on real widgets with its controller, and a host whose selected
// log, alarm-trend window and progress window the tests see.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "graph/uclVokGraph.h"
#include "platform/Database.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "platform/widgets/VbColor.h"
#include "records/LogStore.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsIntervals.h"
#include "records/clsPowerEvents.h"
#include "records/clsSnapShots.h"
#include "records/clsTroubleEvents.h"
#include "tests/support/image/MemoryImageBuilder.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUiLanguage(platform::UiLanguage::English);
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.filePath(QStringLiteral("location"));
        ASSERT_TRUE(QDir().mkpath(root + "/Data"));
        modMain::ProgramFolder = root;
        modMain::DataLocation = root;
        modMain::DataFolder = root + "/Data";
        modMain::DatabasePath = root + "/ZD4410.db";
        modMain::CreateLogDatabase(modMain::DatabasePath);
        modMain::CompletelyView = true;
        modMain::TrendSearchBefore = -30;
        modMain::TrendSearchAfter = 45;
        modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
        records::CondensedView = false;
        records::RawExport = false;
        ExportText::Writer::FailAfterBytesForTesting = -1;
        // The heads of the per-instrument logs are dated at their import.
        platform::setNowForTesting(platform::makeDate(2024, 8, 1, 12, 0, 0));
        instrument = std::make_shared<clsInstrument>();
        instrument->setRomNumber(4410);

        page = std::make_unique<DataViewPage>();
        page->resize(900, 600);
        DataViewHost host;
        host.window = page.get();
        host.currentInstrument = [this]() -> clsInstrument& { return *instrument; };
        host.selectedDataType = [this] { return kind; };
        host.selectedSeqNo = [this] { return seqNo; };
        host.lastExportPath = &lastExportPath;
        host.debugSwitch = [this] { return debug; };
        host.showProgress = [this] {
            ++progressShown;
            runStateWhileProgress = modMain::RunState;
            pageEnabledWhileProgress = page->isEnabled();
        };
        host.hideProgress = [this] { ++progressHidden; };
        host.showDataPage = [this] { ++dataPageShown; };
        host.print = [this](int type, DataViewControl&) { printTypes.push_back(type); };
        host.showIntermittence = [this] {
            opened.push_back({DrillDown::DrillSeqNo, DrillDown::DrillKind, DrillDown::DrillBaseDate});
        };
        control = std::make_unique<DataViewControl>(*page, host);
    }
    void TearDown() override {
        control.reset();
        page.reset();
        platform::setUiLanguage(platform::UiLanguage::System);
        platform::setNowForTesting(-1);
    }

    // Saves the image and stores every log of it through the collections.
    void import() {
        ASSERT_TRUE(image.saveTo(root + "/ZD4410.DAT"));
        const QString path = root + "/ZD4410.DAT";
        auto each = [&](auto& logs, auto store) {
            logs.ReadBinaryLog(path);
            for (int i = 1; i <= logs.Count(); ++i) {
                logs.Item(i)->setInstrument(instrument);
                store(*logs.Item(i));
            }
        };
        clsIntervals intervals;
        each(intervals, [](clsInterval& l) { l.Update(); });
        clsAlarms alarms;
        each(alarms, [](clsAlarm& l) { l.Update(); });
        clsSnapShots snaps;
        each(snaps, [](clsSnapShot& l) { l.Update(); });
        clsHistorys histories;
        each(histories, [](clsHistory& l) { l.HistoryUpdate(); });
        clsAlarmEvents alarmEvents;
        alarmEvents.ReadBinaryLog(path);
        alarmEvents.UpdateAll(instrument);
        clsTroubleEvents troubleEvents;
        troubleEvents.ReadBinaryLog(path);
        troubleEvents.UpdateAll(instrument);
        clsPowerEvents powerEvents;
        powerEvents.ReadBinaryLog(path);
        powerEvents.UpdateAll(instrument);
    }

    platform::RecordSet query(const QString& sql, const platform::SqlParams& params = {}) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(sql, params);
    }
    // The SeqNo of the n-th stored log of a kind, in SeqNo order.
    qint64 seqOf(int types, int n = 0) const {
        const auto rs =
            query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? ORDER BY SeqNo"), {types});
        return n < rs.rowCount() ? rs.toInt(n, "SeqNo") : -1;
    }
    // Selects a stored log as the Data page does and presses "View Data".
    void open(int types, int n = 0) {
        kind = types;
        seqNo = seqOf(types, n);
        ASSERT_GT(seqNo, 0) << "no log of kind " << types;
        control->cmdDetail_Click();
    }

    platform::FlexGrid& summary() const { return *page->vfgSummary; }
    platform::FlexGrid& browse() const { return *page->vfgBrowse; }
    static QStringList rowTexts(const platform::FlexGrid& g, int row, int firstCol = 0, int lastCol = -1) {
        QStringList out;
        const int last = lastCol < 0 ? g.cols() - 1 : lastCol;
        for (int c = firstCol; c <= last; ++c) out << g.textMatrix(row, c);
        return out;
    }
    static long colorAt(const platform::FlexGrid& g, int row, int col) {
        const auto c = g.cellBackColor(row, col);
        return c ? long(c->red()) + 256L * c->green() + 65536L * c->blue() : 0;
    }
    static QString alignAt(const platform::FlexGrid& g, int row, int col) {
        const Qt::Alignment a = g.cellAlignment(row, col);
        return (a & Qt::AlignLeft)      ? QStringLiteral("L")
               : (a & Qt::AlignHCenter) ? QStringLiteral("C")
                                        : QStringLiteral("?");
    }

    struct Opened {
        qint64 seqNo;
        qint32 kind;
        platform::OleDate base;
    };

    QString root;
    testimage::MemoryImageBuilder image;
    std::shared_ptr<clsInstrument> instrument;
    std::unique_ptr<DataViewPage> page;
    std::unique_ptr<DataViewControl> control;
    platform::ScriptedDialogs dialogs;
    qint32 kind = 0;
    qint64 seqNo = 0;
    bool debug = false;
    QString lastExportPath;
    int progressShown = 0, progressHidden = 0, runStateWhileProgress = -1, dataPageShown = 0;
    bool pageEnabledWhileProgress = true;
    std::vector<int> printTypes;
    std::vector<Opened> opened;

private:
    QTemporaryDir m_dir;
};
