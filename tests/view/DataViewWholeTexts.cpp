// The Data View's tables read as a person reads them, in the real main window at the sizes it first
// opens with on an 800x600 and on a 1280x1024 screen, in English and in Japanese: every text of
// every kind of log's table (interval and alarm trends, bar hole, calibration history, bump tests,
// events, snapshots) and of the summary shows whole, its advance in the grid's font within the width
// its column is given (tests/support/WholeCells.h); and the same in the alarm-trend window and in
// the Data page's property sheet of every log.
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <functional>

#include "app/frmMain.h"
#include "core/modMainSettings.h"
#include "drilldown/frmIntermittence.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "platform/widgets/KeyedList.h"
#include "platform/widgets/KeyedTree.h"
#include "records/LogType.h"
#include "tests/support/DarkPalette.h"
#include "tests/support/WholeCells.h"
#include "tests/view/ViewFixture.h"
#include "tests/view/ViewImage.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"

namespace {

class DataViewWholeTexts : public ViewFixture {
protected:
    std::unique_ptr<frmMain> mainWindow(bool japanese, QSize size) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        auto w = std::make_unique<frmMain>();
        w->Show();
        modMain::DatabasePath = root + "/ZD4410.db";
        w->setMinimumSize(0, 0);  // the offscreen screen would bound the larger size
        w->resize(size);
        return w;
    }
    void SetUp() override {
        ViewFixture::SetUp();
        if (qEnvironmentVariableIsSet("ZD_DESK_DARK")) testsupport::useDarkPalette();
    }
    // A picture for a look by eye, in $ZD_DESK_SHOTS when it is set.
    static void shoot(QWidget& window, const QString& name) {
        const QString shots = qEnvironmentVariable("ZD_DESK_SHOTS");
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        window.grab().save(QStringLiteral("%1/%2%3.png")
                               .arg(shots, name, qEnvironmentVariableIsSet("ZD_DESK_DARK") ? "-dark" : ""));
    }
    static void expectWhole(const platform::FlexGrid& g, const char* what) {
        if (!g.isVisible()) return;
        const testsupport::CellsRead read = testsupport::readCells(g);
        EXPECT_GT(read.read, 0) << what;
        EXPECT_EQ(read.cut, QStringList())
            << what << ": " << read.cut.size() << " of " << read.read << " cut";
    }
};

TEST_F(DataViewWholeTexts, EveryTableOfEveryLogShowsItsTextsWhole) {
    image.image() = viewimage::image();
    import();
    // The first sizes on an 800x600 and a 1280x1024 screen (frmMainLayout::StartSize).
    // The display font as it comes, and as large as a person may choose it on a small screen.
    const FontDescription kept = modMain::DisplayFont;
    for (const double points : {9.0, 14.0})
        for (const QSize size : {QSize(776, 550), QSize(1024, 614)})
            for (const bool japanese : {false, true}) {
                SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height()
                                                << (japanese ? " ja " : " en ") << points << " pt");
                modMain::DisplayFont = kept;
                modMain::DisplayFont.Size = points;
                modMain::SaveSettings();  // the font the window reads at its start
                const std::unique_ptr<frmMain> window = mainWindow(japanese, size);
                const QString tag = QStringLiteral("%1x%2-%3-%4pt")
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(japanese ? "ja" : "en")
                                        .arg(points);
                frmMain& w = *window;
                DataViewPage& page = *w.dataViewPage();
                page.optBrowse[0]->setChecked(true);  // the table
                for (const int types : {records::kTypeInterval, records::kTypeAlarmTrend,
                                        records::kTypeBarHole, records::kTypeHistory, records::kTypeBump,
                                        records::kTypeTroubleEvents, records::kTypeSnapShot}) {
                    SCOPED_TRACE(types);
                    w.SelectedDataType = types;
                    w.SelectedSeqNo = seqOf(types, 0);
                    w.dataViewControl()->cmdDetail_Click();
                    QCoreApplication::processEvents();
                    ASSERT_TRUE(page.vfgBrowse->isVisible() || page.vfgSummary->isVisible());
                    expectWhole(*page.vfgBrowse, "table");
                    expectWhole(*page.vfgSummary, "summary");
                    shoot(w, QStringLiteral("%1-kind%2").arg(tag).arg(types));
                    if (page.cmdBrowse[3]->isVisible() && page.cmdBrowse[3]->isEnabled()) {
                        page.cmdBrowse[3]->click();  // the summary beside the table, and back
                        QCoreApplication::processEvents();
                        expectWhole(*page.vfgBrowse, "table beside the summary");
                        expectWhole(*page.vfgSummary, "summary beside the table");
                        page.cmdBrowse[3]->click();
                    }
                }

                DrillDown::DrillSeqNo = seqOf(records::kTypeAlarmTrend, 0);
                DrillDown::DrillKind = records::kTypeAlarmTrend;
                DrillDown::DrillBaseDate = platform::makeDate(2024, 6, 23, 10, 0, 30);
                frmIntermittence drill(&w, page);
                drill.resize(size);
                drill.show();
                QCoreApplication::processEvents();
                expectWhole(*drill.vfgBrowse, "alarm-trend window's table");
                expectWhole(*drill.vfgSummary, "alarm-trend window's summary");
                shoot(drill, tag + QStringLiteral("-alarm-trend-window"));
                drill.hide();

                // The Data page's property sheet of every log the tree lists.
                w.cmdInst[2]->click();
                QCoreApplication::processEvents();
                platform::KeyedTree& tree = *w.dataPage()->tvwLog;
                platform::KeyedList& list = *w.dataPage()->lvwLog;
                int sheets = 0;
                std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
                    if (node->childCount() == 0) {
                        w.dataControl()->tvwLog_NodeClick(platform::KeyedTree::keyOf(node));
                        for (int r = 0; r < list.itemCount(); ++r) {
                            w.dataControl()->lvwLog_ItemClick(list.keyAtRow(r));
                            QCoreApplication::processEvents();
                            expectWhole(*w.dataPage()->vfgLog, "property sheet");
                            ++sheets;
                        }
                    }
                    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
                };
                for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i));
                EXPECT_GE(sheets, 7);
                shoot(w, tag + QStringLiteral("-data-page"));
                w.Form_Unload();
            }
    modMain::DisplayFont = kept;
}

}  // namespace
