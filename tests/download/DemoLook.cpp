// Pictures of the demo for a look by eye: the real main window at 840 x 600, the smallest it is used
// at, against the demo instrument, on the screen of a display. Run by hand, in the language of the
// system locale:
//   Xvfb :57 -screen 0 840x600x24 &
//   DISPLAY=:57 QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8 download_DemoLook --gtest_also_run_disabled_tests
// The pictures of the screen go to $ZD_LOOK_DIR (by default /tmp/demo-look), named after the
// language: the Download, Instrument Information, Data and Set pages, the sewer's interval trend as
// a table and as a graph, the alarm-trend window opened from its warning, and the trend printed to
// a PDF file with its first page as a picture.
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>

#include "navigator/DataPage.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/KeyedTree.h"
#include "print/Printers.h"
#include "records/LogType.h"
#include "tests/download/DemoInstrumentFixture.h"
#include "tests/print/PrintTestSupport.h"

namespace {

class DemoLook : public DemoInstrumentFixture {
protected:
    platform::UiLanguage startLanguage() const override { return platform::UiLanguage::System; }

    void SetUp() override {
        DemoInstrumentFixture::SetUp();
        m_folder = qEnvironmentVariable("ZD_LOOK_DIR", QStringLiteral("/tmp/demo-look"));
        QDir().mkpath(m_folder);
        m_language = platform::isJapaneseUi() ? QStringLiteral("ja") : QStringLiteral("en");
    }

    QString picture(const QString& name) const { return m_folder + "/" + m_language + "-" + name; }
    // The whole screen, once the windows have drawn themselves and the clocks have ticked.
    void shoot(const QString& name) const {
        QEventLoop wait;
        QTimer::singleShot(1200, &wait, &QEventLoop::quit);
        wait.exec();
        QGuiApplication::primaryScreen()->grabWindow(0).save(picture(name) + ".png");
    }

    // The stored interval trend with an alarm, and the table row of its first warning.
    qint64 sewer() const {
        const platform::RecordSet rs =
            query(QStringLiteral("SELECT RelNo FROM Interval_Event WHERE Gas1Event = -104"));
        return rs.rowCount() > 0 ? rs.toInt(0, QStringLiteral("RelNo")) : -1;
    }
    int warningRow() const {
        const platform::FlexGrid& grid = *window->dataViewPage()->vfgBrowse;
        for (int row = 1; row < grid.rows(); ++row)
            if (grid.textMatrix(row, 2) == QLatin1String("WARNING")) return row;
        return -1;
    }

private:
    QString m_folder, m_language;
};

TEST_F(DemoLook, DISABLED_TheMainRoadsOfTheDemo) {
    ASSERT_TRUE(connectAndDownload());
    window->move(0, 0);
    window->resize(840, 600);
    shoot("download");
    window->cmdInst_Click(1);
    shoot("instrument-information");
    window->cmdInst_Click(2);
    window->dataPage()->tvwLog->expandAll();
    shoot("data");
    window->cmdInst_Click(4);
    shoot("set");

    const qint64 trend = sewer();
    ASSERT_GT(trend, 0);
    view(records::kTypeInterval, trend);
    DataViewPage& page = *window->dataViewPage();
    const int row = warningRow();
    ASSERT_GT(row, 0);
    page.vfgBrowse->scrollTo(page.vfgBrowse->model()->index(row, 2), QAbstractItemView::PositionAtCenter);
    shoot("interval-table");
    page.cmdBrowse[3]->click();  // the summary
    shoot("interval-summary");
    page.cmdBrowse[3]->click();
    page.chkBrowse[5]->setChecked(true);  // the events' marks
    page.optBrowse[1]->setChecked(true);
    shoot("interval-graph");

    page.optBrowse[0]->setChecked(true);
    const Drill drill = clickCell(warningRow(), 2, [this](frmIntermittence& w) {
        shoot("drilldown-table");
        w.optBrowse[1]->setChecked(true);
        shoot("drilldown-graph");
    });
    EXPECT_TRUE(drill.opened);

    // The graph printed to a PDF file, its first page as a picture.
    page.optBrowse[1]->setChecked(true);
    Printers::SetInstalledForTesting(QStringList{});
    dialogs.fileAnswers.push_back(picture("printed-graph.pdf"));
    printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
    page.cmdBrowse[0]->click();
    Printers::SetInstalledForTesting(std::nullopt);
    EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {"-r", "80", "-png", "-f", "1", "-singlefile", picture("printed-graph.pdf"),
                                 picture("printed-graph")}),
              0);
}

}  // namespace
