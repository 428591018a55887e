// The Data page in the real main window: the page button builds the tree, a click on a log makes it
// the window's current log, the delete menu goes through the password window, and tree, list and
// property grid are readable through the accessibility layer. A disabled case saves pictures of
// the page and the password window in both languages for a look by eye.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QScrollBar>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "device/modAddLib.h"
#include "records/LogType.h"
#include "tests/navigator/DataPageFixture.h"

namespace {

const QString kRoot = QStringLiteral("0 #");

class DataPageWindowTest : public ::testing::TestWithParam<platform::UiLanguage> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        platform::setUiLanguage(GetParam());
        modMain::ClearSettingsValues();
        modMain::ProgramFolder = dir.path();
        modAddLib::SetPortLister([](const QString&) { return QStringList(); });
        ProgramEnd::setEndHandler([](int) {});
        window = std::make_unique<frmMain>();
        window->Show();
        ASSERT_FALSE(modMain::DatabasePath.isEmpty());
        navtest::importImage(navtest::instrumentImage("SN-A", "ST-1", "ANN"), dir.filePath("a.img"), "SN-A",
                             "ST-1", "ANN");
        navtest::importImage(navtest::instrumentImage("SN-B", "ST-2", "BEN", 3), dir.filePath("b.img"),
                             "SN-B", "ST-2", "BEN");
        window->LogTreeDirty = true;
        window->cmdInst_Click(2);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        ProgramEnd::setEndHandler({});
        modAddLib::SetPortLister({});
        platform::setUiLanguage(platform::UiLanguage::System);
        QDir::setCurrent(m_oldCwd);
    }

    DataPage& page() { return *window->dataPage(); }
    platform::KeyedTree& tree() { return *page().tvwLog; }
    platform::KeyedList& list() { return *page().lvwLog; }

    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<frmMain> window;

private:
    QString m_oldCwd;
};

// The accessible name of a view's cell, as a screen reader reads it.
QString accessibleCell(QWidget* view, int row, int column) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    if (!iface || !iface->tableInterface()) return QStringLiteral("<no table>");
    QAccessibleInterface* cell = iface->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
}

TEST_P(DataPageWindowTest, TheDataButtonBuildsTheTreeAndAClickedLogBecomesTheWindowsCurrentLog) {
    EXPECT_TRUE(page().isVisible());
    EXPECT_FALSE(window->LogTreeDirty);
    EXPECT_EQ(tree().node(kRoot)->text(0), modMain::LoadResText(5107));
    ASSERT_NE(tree().node("06/24 M"), nullptr);

    window->dataControl()->tvwLog_NodeClick("06/24 A");
    ASSERT_GT(list().itemCount(), 1);
    const QString second = list().keyAtRow(1);
    window->dataControl()->lvwLog_ItemClick(second);
    EXPECT_EQ(window->SelectedDataType, records::kTypeAlarmTrend);
    EXPECT_EQ(window->SelectedSeqNo, LogKinds::parseLogKey(second)->seqNo);
    EXPECT_TRUE(page().cmdDetail->isEnabled());
}

TEST_P(DataPageWindowTest, TreeListAndGridAreReadableThroughTheAccessibilityLayer) {
    window->dataControl()->tvwLog_NodeClick("06/24 A");
    // The tree's first row is the root; the list's cells hold the log names and identities.
    EXPECT_EQ(accessibleCell(page().tvwLog, 0, 0), modMain::LoadResText(5107));
    EXPECT_EQ(accessibleCell(page().lvwLog, 0, 0), list().itemAtRow(0)->text(0));
    EXPECT_EQ(accessibleCell(page().lvwLog, 0, 1), "SN-A");
    QAccessibleInterface* header = QAccessible::queryAccessibleInterface(page().lvwLog);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->tableInterface()->columnCount(), 5);
    // The property grid of the selected log.
    EXPECT_EQ(accessibleCell(page().vfgLog, 0, 0), page().vfgLog->textMatrix(0, 0));
    EXPECT_FALSE(page().vfgLog->textMatrix(0, 0).isEmpty());
}

TEST_P(DataPageWindowTest, TheDeleteMenuAsksForThePasswordThenDeletes) {
    modMain::SetPassword("pw");
    window->SelectedDataType = records::kTypeAlarmTrend;
    window->SelectedSeqNo = 1;
    const auto before = platform::Database::open(modMain::DatabasePath)
                            .query("SELECT COUNT(*) AS n FROM Log_head WHERE FolderID='06/24'")
                            .toInt(0, "n");
    ASSERT_GT(before, 0);
    navtest::answerPassword("PW");
    page().mnuDelete->setData("06/24 M");
    page().mnuDelete->trigger();
    EXPECT_EQ(platform::Database::open(modMain::DatabasePath)
                  .query("SELECT COUNT(*) AS n FROM Log_head WHERE FolderID='06/24'")
                  .toInt(0, "n"),
              0);
    EXPECT_EQ(tree().node("06/24 M"), nullptr);
    EXPECT_EQ(dialogs.prompts.size(), 1);  // the question only
}

TEST_P(DataPageWindowTest, InTheSmallestWindowAnotherLogsSheetStartsAtItsNameAndDate) {
    window->resize(840, 600);
    QCoreApplication::processEvents();
    // A month's interval trends: theirs is the longest sheet.
    const QString month = platform::Database::open(modMain::DatabasePath)
                              .query(
                                  "SELECT FolderID FROM Log_Head WHERE Types = ? GROUP BY FolderID "
                                  "HAVING COUNT(*) > 1",
                                  {records::kTypeInterval})
                              .toText(0, "FolderID");
    window->dataControl()->tvwLog_NodeClick(month + " I");
    ASSERT_GT(list().itemCount(), 1);
    window->dataControl()->lvwLog_ItemClick(list().keyAtRow(0));
    QCoreApplication::processEvents();
    platform::FlexGrid& sheet = *page().vfgLog;
    QScrollBar& down = *sheet.verticalScrollBar();
    ASSERT_GT(down.maximum(), 0);  // the sheet is taller than its grid
    down.setValue(down.maximum());
    QCoreApplication::processEvents();

    window->dataControl()->lvwLog_ItemClick(list().keyAtRow(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(down.value(), 0);
    for (int row : {1, 2}) {  // Name and Date
        const QRect cell = sheet.visualRect(sheet.model()->index(row, 1));
        EXPECT_GE(cell.top(), 0) << row;
        EXPECT_LE(cell.bottom(), sheet.viewport()->height()) << row;
    }
}

// For a look by eye (run under a display with --gtest_also_run_disabled_tests): the Data page with
// a category listed and a log's sheet, and the password window, saved as PNG files in
// $ZD4410_SHOTS (default /tmp/nav).
TEST_P(DataPageWindowTest, DISABLED_SavesThePageForALook) {
    const QString folder = qEnvironmentVariable("ZD4410_SHOTS", QStringLiteral("/tmp/nav"));
    QDir().mkpath(folder);
    const QString language = GetParam() == platform::UiLanguage::English ? "en" : "ja";
    window->resize(1280, 860);
    page().chkLog[0]->click();  // grouped by serial number
    const QString serial = platform::KeyedTree::keyOf(tree().node(kRoot)->child(0));
    tree().node(serial)->setExpanded(true);
    const QString month = platform::KeyedTree::keyOf(tree().node(serial)->child(0));
    tree().node(month)->setExpanded(true);
    const QString category = platform::KeyedTree::keyOf(tree().node(month)->child(0));
    tree().selectNode(category);
    window->dataControl()->tvwLog_NodeClick(category);
    window->dataControl()->lvwLog_ItemClick(list().keyAtRow(0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QStringLiteral("%1/data-%2.png").arg(folder, language)));
    window->resize(840, 600);  // the size of a first start on a small screen
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QStringLiteral("%1/data-840-%2.png").arg(folder, language)));
    // The sheet scrolled to its end, then the next log of the list: its sheet from the top.
    page().vfgLog->verticalScrollBar()->setValue(page().vfgLog->verticalScrollBar()->maximum());
    if (list().itemCount() > 1) window->dataControl()->lvwLog_ItemClick(list().keyAtRow(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QStringLiteral("%1/data-840-next-%2.png").arg(folder, language)));
    window->resize(1280, 860);
    tree().selectNode(month);
    window->dataControl()->tvwLog_NodeClick(month);
    tree().node(serial)->child(tree().node(serial)->childCount() - 1)->setExpanded(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QStringLiteral("%1/folder-%2.png").arg(folder, language)));

    frmPassword password(window.get());
    password.setFont(page().lvwLog->font());
    password.show();
    password.cmdPass[1]->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(password.grab().save(QStringLiteral("%1/password-%2.png").arg(folder, language)));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DataPageWindowTest,
                         ::testing::Values(platform::UiLanguage::English, platform::UiLanguage::Japanese),
                         [](const auto& info) {
                             return std::string(info.param == platform::UiLanguage::English ? "English"
                                                                                            : "Japanese");
                         });

}  // namespace
