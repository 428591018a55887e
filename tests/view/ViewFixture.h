#pragma once
// Set-up of the Data View tests: a data location in a temporary folder with a log database filled by
// the real import of a memory image (the collections read the image file and store every log, as the
// download does), the Data View page on real widgets with its controller, and a host whose selected
// log, alarm-trend window and progress window the tests see.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "graph/uclVokGraph.h"
#include "platform/widgets/VbColor.h"
#include "records/LogType.h"
#include "records/clsAlarmEvents.h"
#include "records/clsAlarms.h"
#include "records/clsHistorys.h"
#include "records/clsIntervals.h"
#include "records/clsPowerEvents.h"
#include "records/clsSnapShots.h"
#include "records/clsTroubleEvents.h"
#include "tests/support/image/MemoryImageBuilder.h"
#include "tests/view/LocationFixture.h"
#include "tests/view/LogNumbers.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"

class ViewFixture : public LocationFixture {
protected:
    void SetUp() override {
        LocationFixture::SetUp();
        if (HasFatalFailure()) return;
        modMain::CompletelyView = true;
        modMain::TrendSearchBefore = -30;
        modMain::TrendSearchAfter = 45;
        modMain::GraphColor = {65280, 16711680, 33023, 255, 16711935};
        records::CondensedView = false;

        page = std::make_unique<DataViewPage>();
        page->resize(900, 600);
        DataViewHost host = baseHost();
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
        LocationFixture::TearDown();
    }

    // The host's window, instrument, selected log and last export path: what every control needs.
    DataViewHost baseHost() {
        DataViewHost host;
        host.window = page.get();
        host.currentInstrument = [this]() -> clsInstrument& { return *instrument; };
        host.selectedDataType = [this] { return kind; };
        host.selectedSeqNo = [this] { return seqNo; };
        host.lastExportPath = &lastExportPath;
        return host;
    }

    // Saves the image and stores every log of it through the collections.
    void import() {
        ASSERT_TRUE(image.saveTo(root + "/ZD4410.DAT"));
        const QString path = root + "/ZD4410.DAT";
        clsIntervals intervals;
        testlocation::StoreEach(intervals, path, instrument);
        clsAlarms alarms;
        testlocation::StoreEach(alarms, path, instrument);
        clsSnapShots snaps;
        testlocation::StoreEach(snaps, path, instrument);
        clsHistorys histories;
        testlocation::StoreEach(histories, path, instrument, [](clsHistory& l) { l.HistoryUpdate(); });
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

    // The SeqNo of the n-th stored log of a kind, in SeqNo order.
    qint64 seqOf(int types, int n = 0) const {
        const auto rs =
            query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? ORDER BY SeqNo"), {types});
        return n < rs.rowCount() ? rs.toInt(n, "SeqNo") : -1;
    }
    // The logs of the view's test image numbered as lognumbers::twins says.
    void numberAsTwins() const {
        lognumbers::numberAsTwins(seqOf(records::kTypeInterval, 0), seqOf(records::kTypeInterval, 1),
                                  seqOf(records::kTypeAlarmTrend, 2), seqOf(records::kTypeAlarmTrend, 0),
                                  seqOf(records::kTypeAlarmEvents));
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

    testimage::MemoryImageBuilder image;
    std::unique_ptr<DataViewPage> page;
    std::unique_ptr<DataViewControl> control;
    qint32 kind = 0;
    qint64 seqNo = 0;
    bool debug = false;
    QString lastExportPath;
    int progressShown = 0, progressHidden = 0, runStateWhileProgress = -1, dataPageShown = 0;
    bool pageEnabledWhileProgress = true;
    std::vector<int> printTypes;
    std::vector<Opened> opened;
};
