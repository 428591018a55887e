// Every box and option button of the program changed three ways: a mouse click, Space with the
// keyboard in it, and the action a screen reader takes (the "Toggle" action of the box's accessible
// interface, which changes the box without a click). Each way the program asks the same question and
// ends in the same state, and the box shows what the program acts on; the automatic-mode boxes'
// outcomes, and the next connection after them, are asserted as they must be.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <set>

#include "drilldown/frmIntermittence.h"
#include "graph/uclVokGraph.h"
#include "navigator/DataPage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/KeyedTree.h"
#include "records/LogStore.h"
#include "records/LogType.h"
#include "settings/LastCalibrationControl.h"
#include "settings/LastCalibrationPage.h"
#include "tests/download/DownloadFixture.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "view/DrillDown.h"

namespace {

enum class Way { Mouse, Space, ScreenReader };
const Way kWays[] = {Way::Mouse, Way::Space, Way::ScreenReader};

const char* name(Way w) {
    return w == Way::Mouse ? "mouse" : w == Way::Space ? "Space" : "screen reader";
}

// Changes the box as the person does it, one way.
void change(QAbstractButton& box, Way way) {
    switch (way) {
        case Way::Mouse:
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
            break;
        case Way::Space:
            box.setFocus(Qt::TabFocusReason);
            QTest::keyClick(&box, Qt::Key_Space);
            break;
        case Way::ScreenReader: {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&box);
            ASSERT_NE(face, nullptr);
            QAccessibleActionInterface* actions = face->actionInterface();
            ASSERT_NE(actions, nullptr);
            // The action a screen reader offers for a box or an option.
            ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()))
                << actions->actionNames().join(' ').toStdString();
            actions->doAction(QAccessibleActionInterface::toggleAction());
            break;
        }
    }
    QCoreApplication::processEvents();
}

// A box, or an option with the option chosen before it.
struct Option {
    QAbstractButton* box;
    QAbstractButton* from = nullptr;
};

class AccessibleActions : public DownloadFixture {
protected:
    QCheckBox& autoBox(int i) { return *page().chkAutoLoad[size_t(i)]; }
    // The automatic-mode boxes and switches as the settings file sets them at start.
    void setAutoMode(bool load, bool remove, bool terminate) {
        modMain::AutoLoad = load;
        modMain::AutoRemoveData = remove;
        modMain::AutoTerminate = terminate;
        window->AutoModeClickGuard = false;
        const bool values[3] = {load, remove, terminate};
        for (int i = 0; i < 3; ++i) autoBox(i).setChecked(values[i]);
        autoBox(1).setEnabled(load);
        autoBox(2).setEnabled(load);
        window->AutoModeClickGuard = true;
    }
    // What the program acts on and what the boxes show: "load remove terminate | ticked | enabled".
    QString autoMode() {
        QString s = QStringLiteral("%1%2%3 |")
                        .arg(int(modMain::AutoLoad))
                        .arg(int(modMain::AutoRemoveData))
                        .arg(int(modMain::AutoTerminate));
        for (int i = 0; i < 3; ++i) s += QLatin1Char(' ') + QString::number(int(autoBox(i).isChecked()));
        s += QStringLiteral(" |");
        for (int i = 1; i < 3; ++i) s += QLatin1Char(' ') + QString::number(int(autoBox(i).isEnabled()));
        return s;
    }
};

// The three boxes of the automatic mode, each answer to each question, each way.
TEST_F(AccessibleActions, TheAutomaticModeBoxesAskAndActAlikeEveryWay) {
    StartSwitches::ModelSwitch = true;  // the third box is shown
    start();
    const QString tickLoad = modMain::LoadResText(5303), untickLoad = modMain::LoadResText(5305),
                  tickRemove = modMain::LoadResText(5333), tickTerminate = modMain::LoadResText(5062);
    struct Case {
        const char* what;
        std::array<bool, 3> from;
        int box;
        std::vector<int> answers;  // to the questions asked, in order
        QStringList asked;
        QString after;
    } cases[] = {
        {"Automatic Download ticked, Yes",
         {false, false, false},
         0,
         {platform::vbYes},
         {tickLoad},
         "100 | 1 0 0 | 1 1"},
        {"Automatic Download ticked, No",
         {false, false, false},
         0,
         {platform::vbNo},
         {tickLoad},
         "000 | 0 0 0 | 0 0"},
        {"Automatic Download unticked, Yes",
         {true, true, true},
         0,
         {platform::vbYes},
         {untickLoad},
         "000 | 0 0 0 | 0 0"},
        {"Automatic Download unticked, No",
         {true, true, true},
         0,
         {platform::vbNo},
         {untickLoad},
         "111 | 1 1 1 | 1 1"},
        {"Data Removal ticked, Yes",
         {true, false, false},
         1,
         {platform::vbYes},
         {tickRemove},
         "110 | 1 1 0 | 1 1"},
        {"Data Removal ticked, No",
         {true, false, false},
         1,
         {platform::vbNo},
         {tickRemove},
         "100 | 1 0 0 | 1 1"},
        {"Data Removal unticked", {true, true, false}, 1, {}, {}, "100 | 1 0 0 | 1 1"},
        {"Termination ticked, Yes",
         {true, false, false},
         2,
         {platform::vbYes},
         {tickTerminate},
         "101 | 1 0 1 | 1 1"},
        {"Termination ticked, No",
         {true, false, false},
         2,
         {platform::vbNo},
         {tickTerminate},
         "100 | 1 0 0 | 1 1"},
        {"Termination unticked", {true, false, true}, 2, {}, {}, "100 | 1 0 0 | 1 1"},
    };
    for (const Case& c : cases) {
        for (Way way : kWays) {
            SCOPED_TRACE(std::string(c.what) + " by " + name(way));
            setAutoMode(c.from[0], c.from[1], c.from[2]);
            dialogs.prompts.clear();
            dialogs.msgBoxAnswers.assign(c.answers.begin(), c.answers.end());
            change(autoBox(c.box), way);
            EXPECT_EQ(dialogs.prompts, c.asked);
            EXPECT_EQ(autoMode().toStdString(), c.after.toStdString());
        }
    }
}

// A screen reader waits for the reply to its action: the question a box asks opens from the event
// loop once the action has returned, and is acted on as the click's.
TEST_F(AccessibleActions, TheScreenReadersActionReturnsBeforeItsQuestionOpens) {
    StartSwitches::ModelSwitch = true;  // the third box is shown
    start();
    const struct {
        int box;
        std::array<bool, 3> from;
        int asked;
        QString after;
    } cases[] = {
        {0, {false, false, false}, 5303, "100 | 1 0 0 | 1 1"},
        {0, {true, true, false}, 5305, "000 | 0 0 0 | 0 0"},
        {1, {true, false, false}, 5333, "110 | 1 1 0 | 1 1"},
        {2, {true, false, false}, 5062, "101 | 1 0 1 | 1 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        setAutoMode(c.from[0], c.from[1], c.from[2]);
        dialogs.prompts.clear();
        dialogs.msgBoxAnswers = {platform::vbYes};
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&autoBox(c.box));
        ASSERT_TRUE(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_TRUE(dialogs.prompts.isEmpty()) << "asked before the action returned";
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(c.asked)});
        EXPECT_EQ(autoMode().toStdString(), c.after.toStdString());
    }
}

// What the screen reader's change leaves is what the next connection does: unticked (Yes), the
// instrument is only connected; ticked again (Yes), the next connection runs the automatic download.
TEST_F(AccessibleActions, TheNextConnectionDoesWhatTheAutomaticDownloadBoxShows) {
    start();
    setAutoMode(true, false, false);
    dialogs.msgBoxAnswers = {platform::vbYes};
    change(autoBox(0), Way::ScreenReader);
    ASSERT_FALSE(autoBox(0).isChecked());
    ASSERT_TRUE(plugIn());
    EXPECT_FALSE(sim.poweredOff()) << "no automatic download ran";
    EXPECT_EQ(buttons(), QStringLiteral("1 1 0 0 1 0 | set 1"));

    port->setCableConnected(false);
    ASSERT_TRUE(runUntil([&] { return !device().Connected(); }));
    dialogs.msgBoxAnswers = {platform::vbYes};
    change(autoBox(0), Way::ScreenReader);
    ASSERT_TRUE(autoBox(0).isChecked());
    port->setCableConnected(true);
    ASSERT_TRUE(runUntil([&] { return sim.poweredOff() && !control->SequenceRunning(); }, 20000))
        << "the automatic download ran and switched the instrument off";
}

// The boxes and options of the Data, Last Calibration and Data View pages and of the alarm-trend
// window ask nothing and act at once: each way of changing one leaves the program as a mouse click
// leaves it, and changed. Every box and option of the main window has its case here.
TEST_F(AccessibleActions, EveryOtherBoxActsAlikeEveryWay) {
    StartSwitches::DebugSwitch = true;  // "Export Raw Data" is shown
    start();
    ASSERT_TRUE(plugIn());
    click(0);  // Complete Download: logs to look at
    ASSERT_GT(rows("Log_Head"), 0);
    const auto firstLog = [&](int type) {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? ORDER BY SeqNo"), {type})
            .toInt(0, "SeqNo");
    };
    window->cmdInst_Click(2);  // the Data page builds its tree
    DataPage& data = *window->dataPage();
    LastCalibrationPage& lastCal = *window->lastCalibrationPage();
    DataViewPage& view = *window->dataViewPage();
    window->SelectedDataType = records::kTypeInterval;
    window->SelectedSeqNo = firstLog(records::kTypeInterval);
    window->dataViewControl()->cmdDetail_Click();

    const auto graphState = [](const graph::uclVokGraph& g) {
        QString s;
        for (int i = 0; i < g.SampleDataCount(); ++i)
            s += QStringLiteral(" %1%2").arg(int(g.SampleVisible(i))).arg(int(g.EventVisible(i)));
        return s + QStringLiteral(" cursor %1").arg(int(g.CursorVisible()));
    };
    // Everything these boxes act on, in one text.
    const auto state = [&] {
        QString s = QStringLiteral("tree");
        for (int i = 1; i <= data.tvwLog->nodeCount(); ++i)
            s += QLatin1Char(' ') + platform::KeyedTree::keyOf(data.tvwLog->nodeAt(i));
        s += QStringLiteral(" | raw %1 | history %2 %3 rows")
                 .arg(int(records::RawExport))
                 .arg(window->lastCalibrationControl()->View())
                 .arg(lastCal.vfgHistory->rows());
        s += QStringLiteral(" | table %1 graph %2 rows %3 condensed %4 outline %5 |")
                 .arg(int(!view.vfgBrowse->isHidden()))
                 .arg(int(!view.vokGraph->isHidden()))
                 .arg(view.vfgBrowse->rows())
                 .arg(int(records::CondensedView))
                 .arg(int(view.chkOutline->isEnabled()));
        return s + graphState(*view.vokGraph);
    };

    // Changes each box every way; each way must leave the program as the mouse leaves it, changed.
    std::set<QString> covered;
    const auto runCases = [&](const std::vector<Option>& cases, const std::function<QString()>& state) {
        for (const Option& c : cases) {
            const QString what = c.box->objectName();
            covered.insert(what);
            std::map<Way, QString> after;
            for (Way way : kWays) {
                SCOPED_TRACE(what.toStdString() + " by " + name(way));
                // An option's start: the other one chosen with the mouse.
                if (c.from) change(*c.from, Way::Mouse);
                const bool ticked = c.box->isChecked();
                const QString before = state();
                dialogs.prompts.clear();
                change(*c.box, way);
                EXPECT_TRUE(dialogs.prompts.isEmpty()) << dialogs.prompts.join('|').toStdString();
                EXPECT_NE(c.box->isChecked(), ticked);
                after[way] = state();
                EXPECT_NE(after[way], before) << "the program did not act on the change";
                if (!c.from) {
                    change(*c.box, Way::Mouse);  // back as it was for the next way
                    EXPECT_EQ(state(), before);
                }
            }
            EXPECT_EQ(after[Way::Space], after[Way::Mouse]) << what.toStdString();
            EXPECT_EQ(after[Way::ScreenReader], after[Way::Mouse]) << what.toStdString();
        }
    };
    const auto shownBoxes = [](const auto& boxes) {
        std::vector<Option> out;
        for (QCheckBox* b : boxes)
            if (!b->isHidden()) out.push_back({b});
        return out;
    };

    std::vector<Option> cases = shownBoxes(data.chkLog);
    cases.push_back({data.chkRawData});
    for (int i = 0; i < 3; ++i)
        cases.push_back({lastCal.optHistory[size_t(i)], lastCal.optHistory[size_t((i + 1) % 3)]});
    runCases(cases, state);
    // The graph's boxes with the graph shown, the table's with the table, then the switch itself.
    change(*view.optBrowse[1], Way::Mouse);
    runCases(shownBoxes(view.chkBrowse), state);
    change(*view.optBrowse[0], Way::Mouse);
    runCases(shownBoxes(std::array<QCheckBox*, 2>{view.chkEvent, view.chkOutline}), state);
    runCases({{view.optBrowse[1], view.optBrowse[0]}, {view.optBrowse[0], view.optBrowse[1]}}, state);

    // Every box and option of the main window has had its case (the automatic-mode boxes have
    // their own test).
    for (QCheckBox* b : page().chkAutoLoad) covered.insert(b->objectName());
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isCheckable())
            EXPECT_TRUE(covered.count(b->objectName()) || b->isHidden())
                << b->objectName().toStdString() << " has no case";

    // The alarm-trend window's options and graph boxes, opened on a stored alarm trend.
    DrillDown::DrillSeqNo = firstLog(records::kTypeAlarmTrend);
    DrillDown::DrillKind = records::kTypeAlarmTrend;
    frmIntermittence drill(window.get(), view);
    ASSERT_TRUE(drill.Loaded());
    drill.show();
    const auto drillState = [&] {
        return QStringLiteral("table %1 graph %2 |")
                   .arg(int(!drill.vfgBrowse->isHidden()))
                   .arg(int(!drill.vokGraph->isHidden())) +
               graphState(*drill.vokGraph);
    };
    covered.clear();
    change(*drill.optBrowse[1], Way::Mouse);
    runCases(shownBoxes(drill.chkBrowse), drillState);
    runCases({{drill.optBrowse[0], drill.optBrowse[1]}, {drill.optBrowse[1], drill.optBrowse[0]}},
             drillState);
    for (QAbstractButton* b : drill.findChildren<QAbstractButton*>())
        if (b->isCheckable())
            EXPECT_TRUE(covered.count(b->objectName()) || b->isHidden())
                << b->objectName().toStdString() << " has no case";
}

}  // namespace
