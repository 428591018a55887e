#pragma once
// Set-up of the alarm-trend window's tests: a data location in a temporary folder whose database is
// filled by the real import of a memory image, the Data View page whose view state the window takes
// over, and the window opened on a stored alarm trend as the Data View's drill-down opens it.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "drilldown/frmIntermittence.h"
#include "graph/uclVokGraph.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsAlarms.h"
#include "records/clsIntervals.h"
#include "tests/drilldown/DrillImage.h"
#include "tests/view/LocationFixture.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"

class DrillFixture : public LocationFixture {
protected:
    void SetUp() override {
        LocationFixture::SetUp();
        if (HasFatalFailure()) return;
        modMain::GraphColor = {65280, 16711680, 33023, 8388736, 16711935};
        frmIntermittence::WindowFields() = frmIntermittence::Fields{};
        dataView = std::make_unique<DataViewPage>();
        dataView->resize(900, 600);
        import(drillimage::image());
    }
    void TearDown() override {
        window.reset();
        dataView.reset();
        frmIntermittence::WindowFields() = frmIntermittence::Fields{};
        LocationFixture::TearDown();
    }

    // Saves the image and stores its interval and alarm trends through the collections.
    void import(const QByteArray& bytes) {
        testimage::MemoryImageBuilder builder;
        builder.image() = bytes;
        const QString path = root + "/ZD4410.DAT";
        ASSERT_TRUE(builder.saveTo(path));
        clsIntervals intervals;
        testlocation::StoreEach(intervals, path, instrument);
        clsAlarms alarms;
        testlocation::StoreEach(alarms, path, instrument);
    }

    // The SeqNo of the stored alarm trend dated so.
    qint64 trendAt(platform::OleDate date) const {
        const auto rs = query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = 2 AND Dates = ?"),
                              {platform::SqlDate{date}});
        return rs.rowCount() > 0 ? rs.toInt(0, "SeqNo") : -1;
    }
    qint64 mainTrend() const { return trendAt(platform::makeDate(2024, 6, 23, 10, 0, 40)); }
    qint64 shortTrend() const { return trendAt(platform::makeDate(2024, 7, 1, 12, 0, 0)); }
    qint64 noRatioTrend() const { return trendAt(platform::makeDate(2024, 7, 2, 9, 0, 0)); }
    QString trendFileOf(qint64 seqNo) const {
        clsAlarm log;
        log.setSeqNo(qint32(seqNo));
        log.ReLoad();
        return log.TrendFilePath();
    }

    // The Data View's state the window takes over.
    struct ViewState {
        bool graph = false;
        bool summary = false;
        bool events = true;
        bool cursor = true;
    };
    // Opens the window on the alarm trend seqNo as the Data View's drill-down does (without the
    // modal loop, so the test can look at it).
    void open(qint64 seqNo, ViewState state) {
        window.reset();
        dataView->optBrowse[state.graph ? 1 : 0]->setChecked(true);
        dataView->vfgSummary->setVisible(state.summary);
        for (int i = 0; i < 4; ++i) dataView->chkBrowse[size_t(i)]->setChecked(true);
        dataView->chkBrowse[5]->setChecked(state.events);
        dataView->chkBrowse[6]->setChecked(state.cursor);
        DrillDown::DrillSeqNo = seqNo;
        DrillDown::DrillKind = records::kTypeAlarmTrend;
        DrillDown::DrillBaseDate = platform::makeDate(2024, 6, 23, 10, 0, 30);
        window = std::make_unique<frmIntermittence>(nullptr, *dataView);
        window->resize(1200, 800);
        if (window->Loaded()) window->show();
    }

    platform::FlexGrid& summary() const { return *window->vfgSummary; }
    platform::FlexGrid& browse() const { return *window->vfgBrowse; }

    std::unique_ptr<DataViewPage> dataView;
    std::unique_ptr<frmIntermittence> window;
};
