#pragma once
// Set-up of the alarm-trend window's tests: a data location in a temporary folder whose database is
// filled by the real import of a memory image, the Data View page whose view state the window takes
// over, and the window opened on a stored alarm trend as the Data View's drill-down opens it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "core/modMainDatabase.h"
#include "core/modMainSettings.h"
#include "drilldown/frmIntermittence.h"
#include "graph/uclVokGraph.h"
#include "platform/Database.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "records/LogStore.h"
#include "records/clsAlarm.h"
#include "records/clsAlarms.h"
#include "records/clsIntervals.h"
#include "tests/drilldown/DrillImage.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"
#include "view/ExportText.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class DrillFixture : public ::testing::Test {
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
        modMain::GraphColor = {65280, 16711680, 33023, 8388736, 16711935};
        records::RawExport = false;
        ExportText::Writer::FailAfterBytesForTesting = -1;
        platform::setNowForTesting(platform::makeDate(2024, 8, 1, 12, 0, 0));
        frmIntermittence::WindowFields() = frmIntermittence::Fields{};
        instrument = std::make_shared<clsInstrument>();
        instrument->setRomNumber(4410);
        dataView = std::make_unique<DataViewPage>();
        dataView->resize(900, 600);
        import(drillimage::image());
    }
    void TearDown() override {
        window.reset();
        dataView.reset();
        frmIntermittence::WindowFields() = frmIntermittence::Fields{};
        platform::setUiLanguage(platform::UiLanguage::System);
        platform::setNowForTesting(-1);
    }

    // Saves the image and stores its interval and alarm trends through the collections.
    void import(const QByteArray& bytes) {
        testimage::MemoryImageBuilder builder;
        builder.image() = bytes;
        const QString path = root + "/ZD4410.DAT";
        ASSERT_TRUE(builder.saveTo(path));
        auto each = [&](auto& logs) {
            logs.ReadBinaryLog(path);
            for (int i = 1; i <= logs.Count(); ++i) {
                logs.Item(i)->setInstrument(instrument);
                logs.Item(i)->Update();
            }
        };
        clsIntervals intervals;
        each(intervals);
        clsAlarms alarms;
        each(alarms);
    }

    platform::RecordSet query(const QString& sql, const platform::SqlParams& params = {}) const {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(sql, params);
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
        DrillDown::DrillKind = 2;
        DrillDown::DrillBaseDate = platform::makeDate(2024, 6, 23, 10, 0, 30);
        window = std::make_unique<frmIntermittence>(nullptr, *dataView);
        window->resize(1200, 800);
        if (window->Loaded()) window->show();
    }

    platform::FlexGrid& summary() const { return *window->vfgSummary; }
    platform::FlexGrid& browse() const { return *window->vfgBrowse; }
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

    QString root;
    std::shared_ptr<clsInstrument> instrument;
    std::unique_ptr<DataViewPage> dataView;
    std::unique_ptr<frmIntermittence> window;
    platform::ScriptedDialogs dialogs;

private:
    QTemporaryDir m_dir;
};
