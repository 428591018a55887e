// The whole road as a user walks it, in the real main window: an imported memory image, the
// interval trend chosen on the Data page, View Data, a click on its ALARM cell, the alarm-trend
// window opening modally on the trend recorded around the event, Export, Return.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "device/modAddLib.h"
#include "navigator/DataControl.h"
#include "navigator/DataPage.h"
#include "platform/widgets/KeyedList.h"
#include "records/LogType.h"
#include "tests/drilldown/DrillFixture.h"
#include "view/DataViewControl.h"

namespace {

class DrillRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        platform::setUiLanguage(platform::UiLanguage::English);
        modMain::ClearSettingsValues();
        modMain::ProgramFolder = m_dir.path();
        modAddLib::SetPortLister([](const QString&) { return QStringList(); });
        ProgramEnd::setEndHandler([](int) {});
        frmIntermittence::WindowFields() = frmIntermittence::Fields{};
        platform::setNowForTesting(platform::makeDate(2024, 8, 1, 12, 0, 0));
    }
    void TearDown() override {
        ProgramEnd::setEndHandler({});
        modAddLib::SetPortLister({});
        platform::setUiLanguage(platform::UiLanguage::System);
        platform::setNowForTesting(-1);
        frmIntermittence::WindowFields() = frmIntermittence::Fields{};
        QDir::setCurrent(m_oldCwd);
    }
    // Stores every interval and alarm trend of the image, as the download's import does.
    void import(const QByteArray& bytes) {
        testimage::MemoryImageBuilder builder;
        builder.image() = bytes;
        const QString path = m_dir.filePath("ZD4410.DAT");
        ASSERT_TRUE(builder.saveTo(path));
        auto instrument = std::make_shared<clsInstrument>();
        instrument->setRomNumber(4410);
        clsIntervals intervals;
        testlocation::StoreEach(intervals, path, instrument);
        clsAlarms alarms;
        testlocation::StoreEach(alarms, path, instrument);
    }

    QTemporaryDir m_dir;
    platform::ScriptedDialogs dialogs;

private:
    QString m_oldCwd;
};

// A left click on the centre of a cell of a grid, as the mouse gives it.
void clickCell(platform::FlexGrid& grid, int row, int col) {
    grid.scrollTo(grid.model()->index(row, col));
    const QPointF at = grid.visualRect(grid.model()->index(row, col)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
}

TEST_F(DrillRoadTest, FromAnAlarmOfTheDataViewToTheExportedAlarmTrend) {
    frmMain w;
    w.Show();
    w.resize(1280, 860);
    ASSERT_FALSE(modMain::DatabasePath.isEmpty());
    import(drillimage::image());

    // The Data page: the interval trend of June 2024, chosen in the tree and the list.
    w.LogTreeDirty = true;
    w.cmdInst_Click(2);
    QCoreApplication::processEvents();
    w.dataControl()->tvwLog_NodeClick("06/24 I");
    ASSERT_GE(w.dataPage()->lvwLog->itemCount(), 1);
    w.dataControl()->lvwLog_ItemClick(w.dataPage()->lvwLog->keyAtRow(0));
    ASSERT_EQ(w.SelectedDataType, records::kTypeInterval);
    w.dataPage()->cmdDetail->click();
    platform::FlexGrid& table = *w.dataViewPage()->vfgBrowse;
    ASSERT_TRUE(table.isVisible());
    ASSERT_EQ(table.textMatrix(4, 3), "ALARM");

    // The window comes up modally: look at it, export its table, return.
    const QString exported = m_dir.filePath("alarm.csv");
    dialogs.fileAnswers.push_back(exported);
    QStringList seen;
    bool came = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* window = qobject_cast<frmIntermittence*>(QApplication::activeModalWidget());
        if (!window) return;
        timer->stop();
        timer->deleteLater();
        came = true;
        seen << window->fraMenu->title() << window->vfgBrowse->textMatrix(361, 2)
             << window->vfgSummary->textMatrix(1, 1) << QString::number(window->vfgBrowse->rows());
        window->cmdBrowse[2]->click();
        window->cmdBrowse[4]->click();
    });
    timer->start();
    clickCell(table, 4, 3);

    ASSERT_TRUE(came) << "the alarm-trend window opened";
    EXPECT_EQ(seen, (QStringList{"Data View(Alarm Trend)", "0.25 vol%", "al23100040_SN-VIEW", "721"}));
    QFile f(exported);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("ZD-4410 Data Sample (Alarm Trend)\r\n"));
    EXPECT_TRUE(text.contains("\r\n361,2024/06/23 10:00:40,0.25 vol%,20.9 vol%\r\n"));
    EXPECT_EQ(frmIntermittence::WindowFields().LastExportPath, exported);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Return closed the window";
    EXPECT_TRUE(table.isVisible()) << "the Data View goes on";
    w.Form_Unload();
}

}  // namespace
