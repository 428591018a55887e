// The Set page at a desk as a person has it (tests/support/VirtualDesk.h): the real main window on the
// simulated instrument behind a pseudo-terminal, keys and clicks sent through the X server to wherever
// the keyboard is, the instrument's own settings read back as the truth. The page writes only what
// the person saw and chose: the keyboard never reaches the station ID's box under the station list,
// Tab and Shift+Tab move through the page in its order, an Update with nothing changed writes
// nothing, an entry refused in the set-point grid stops Update and Date/Time Set and stays in its
// editor (a blank one showing "-----"), Detail Settings refuses a station name with a character the
// instrument does not take, and the keys that edit (Delete, select all, Escape in an editor) edit.
// Each case runs in English and in Japanese.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <functional>

#include "core/clsInstrument.h"
#include "core/modMain.h"
#include "platform/widgets/Beep.h"
#include "platform/widgets/FlexGrid.h"
#include "settings/SetPage.h"
#include "settings/frmFsDialog.h"
#include "tests/download/PtyWindowFixture.h"
#include "tests/support/DeskChild.h"

namespace {

using testsupport::VirtualDesk;

constexpr int kDeskMs = 60000;  // a busy desk may take seconds over one key or click

class SetOnTheDesk : public PtyWindowFixture, public ::testing::WithParamInterface<platform::UiLanguage> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs on the virtual desk that SetDesk.* starts";
        PtyWindowFixture::SetUp();
        pty.withSimulator([](zdsim::InstrumentSimulator& s) {
            // Every check of Update passes; the station ID is a name of the list, which shows it.
            s.setValue("AT", "0");
            s.setValue("SA", " 50.0, 17.0, 25.0,  100,*****");
            s.setStationId(QByteArray("ST003").leftJustified(16, ' '));
        });
        ASSERT_TRUE(connectAndRead());
        ASSERT_TRUE(waitFor([this] { return QApplication::activeWindow() == window.get(); }, kDeskMs));
        ASSERT_TRUE(click(*window->cmdInst[4]));
        ASSERT_TRUE(waitFor([this] { return !set().isHidden(); }, kDeskMs));
        ASSERT_EQ(set().cmbStation->currentText().trimmed(), QStringLiteral("ST003"));
        writesReceived();
    }
    platform::UiLanguage startLanguage() const override { return GetParam(); }

    SetPage& set() { return *window->setPage(); }
    platform::FlexGrid& grid() { return *set().vfgOption; }
    clsInstrument& ins() { return window->CurrentInstrument(); }

    // A person's click at the middle of the widget, through the X server.
    static bool click(QWidget& w, QPoint at = {}) {
        const QPoint p = w.mapToGlobal(at.isNull() ? w.rect().center() : at);
        return VirtualDesk::xdotool({QStringLiteral("mousemove"), QString::number(p.x()),
                                     QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    static bool key(const QString& keys) {
        return VirtualDesk::xdotool(
            {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
    }
    static bool type(const QString& text) {
        return VirtualDesk::xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
    }
    static bool keyboardIn(const QWidget* w) {
        return waitFor([w] { return QApplication::focusWidget() == w; }, kDeskMs);
    }
    // A click on a set-point cell: the keyboard in the grid, that cell current.
    bool clickCell(int row, int col) {
        const QRect cell = grid().visualRect(grid().model()->index(row, col));
        return click(*grid().viewport(), cell.center()) && keyboardIn(&grid()) &&
               waitFor([&] { return grid().currentIndex() == grid().model()->index(row, col); }, kDeskMs);
    }
    QLineEdit* cellEditor() { return grid().viewport()->findChild<QLineEdit*>(); }
    // A command of the page clicked; what the instrument received meanwhile.
    QList<QByteArray> press(QPushButton& command, const std::function<bool()>& done) {
        click(command);
        waitFor(done, kDeskMs);
        waitFor([] { return false; }, 300);  // a write that should not come has room to come
        return writesReceived();
    }
    QByteArray instrumentStationId() {
        return pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.stationId(); });
    }
};

// Shift+Tab from the User ID box reaches the station list, never the box under it: the keys typed
// there write nothing of theirs, and Update writes the station the list shows.
TEST_P(SetOnTheDesk, DISABLED_ShiftTabFromTheUserIdReachesTheStationListAndUpdateWritesWhatItShows) {
    ASSERT_TRUE(click(*set().txtOption[2]));
    ASSERT_TRUE(keyboardIn(set().txtOption[2]));
    ASSERT_TRUE(key(QStringLiteral("shift+Tab")));
    EXPECT_TRUE(keyboardIn(set().cmbStation));
    ASSERT_TRUE(type(QStringLiteral("hid9")));
    EXPECT_NE(QApplication::focusWidget(), set().txtOption[1]);
    const QString shown = set().cmbStation->currentText().trimmed();
    EXPECT_EQ(ins().StationID().trimmed(), shown);

    const QList<QByteArray> writes =
        press(*set().cmdOption[0], [&] { return dialogs.prompts.contains(modMain::LoadResText(5311)); });
    EXPECT_TRUE(writes.contains("XS,W,****," + shown.toLatin1().leftJustified(16, ' ')))
        << writes.join(' ').data();
    EXPECT_FALSE(writes.join(' ').contains("HID")) << writes.join(' ').data();
    EXPECT_EQ(instrumentStationId().trimmed(), shown.toLatin1());
}

// Tab and Shift+Tab move the keyboard from each box, list and the grid of the page to the next and
// back, in the page's order; the identity boxes refuse neither.
TEST_P(SetOnTheDesk, DISABLED_TabAndShiftTabMoveThroughThePageInItsOrder) {
    SetPage& p = set();
    const std::vector<QWidget*> order = {p.txtOption[0], p.cmbStation,   p.txtOption[2], p.cmbInterval,
                                         p.cmdOption[0], p.cmdOption[1], p.vfgOption};
    for (size_t n = 0; n + 1 < order.size(); ++n) {
        SCOPED_TRACE(order[n]->objectName().toStdString());
        order[n]->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(keyboardIn(order[n]));
        ASSERT_TRUE(key(QStringLiteral("Tab")));
        EXPECT_TRUE(keyboardIn(order[n + 1])) << QApplication::focusWidget()->objectName().toStdString();
        ASSERT_TRUE(key(QStringLiteral("shift+Tab")));
        EXPECT_TRUE(keyboardIn(order[n])) << QApplication::focusWidget()->objectName().toStdString();
    }
    // Out of the grid forward too.
    p.vfgOption->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(keyboardIn(p.vfgOption));
    ASSERT_TRUE(key(QStringLiteral("Tab")));
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() != p.vfgOption; }, kDeskMs));
    EXPECT_FALSE(ins().Change_SerialNo() || ins().Change_UserID()) << "Tab is no edit";
}

// A second Update with nothing changed (the station ID included) asks, writes nothing and shows no
// box after the question; the information log still tells its start and end.
TEST_P(SetOnTheDesk, DISABLED_ASecondUpdateWithNothingChangedWritesNothingAndShowsNoBox) {
    const QList<QByteArray> first =
        press(*set().cmdOption[0], [&] { return dialogs.prompts.contains(modMain::LoadResText(5311)); });
    EXPECT_EQ(first, (QList<QByteArray>{"XS,W,****,ST003           ", "DW,W,"}));
    EXPECT_FALSE(ins().Change_StationID());

    dialogs.prompts.clear();
    const int before = int(infoLines().size());
    const QList<QByteArray> second =
        press(*set().cmdOption[0], [&] { return int(infoLines().size()) >= before + 2; });
    EXPECT_TRUE(second.isEmpty()) << second.join(' ').data();
    EXPECT_EQ(dialogs.prompts, QStringList{modMain::LoadResText(5309)});
    const std::vector<InfoLine> lines = infoLines();
    ASSERT_GE(int(lines.size()), before + 2);
    EXPECT_EQ(lines[size_t(before)].text, modMain::LoadResText(5428).trimmed());
    EXPECT_EQ(lines[size_t(before) + 1].text, modMain::LoadResText(5429).trimmed());
}

// An entry the grid refuses, still in its editor when Update or Date/Time Set is pressed, stops the
// command as Enter would be refused: nothing asked or written, the editor kept with the text typed.
TEST_P(SetOnTheDesk, DISABLED_ARefusedEntryOpenStopsUpdateAndDateTimeSetAndKeepsItsEditor) {
    const float warning = ins().Warning(0);
    ASSERT_TRUE(clickCell(2, 1));
    ASSERT_TRUE(type(QStringLiteral("99x")));
    ASSERT_TRUE(
        waitFor([&] { return cellEditor() && cellEditor()->text() == QLatin1String("99x"); }, kDeskMs));
    for (int command : {0, 1}) {
        SCOPED_TRACE(command);
        QPushButton& button = *set().cmdOption[size_t(command)];
        const QList<QByteArray> writes =
            press(button, [&] { return QApplication::focusWidget() == cellEditor(); });
        EXPECT_TRUE(writes.isEmpty()) << writes.join(' ').data();
        EXPECT_TRUE(dialogs.prompts.isEmpty()) << dialogs.prompts.join('|').toStdString();
        ASSERT_TRUE(cellEditor());
        EXPECT_TRUE(cellEditor()->isVisible());
        EXPECT_EQ(cellEditor()->text(), QStringLiteral("99x"));
        EXPECT_EQ(QApplication::focusWidget(), cellEditor()) << "the keyboard back in the refused entry";
    }
    EXPECT_EQ(ins().Warning(0), warning);
    EXPECT_FALSE(ins().Change_Warn(0));

    // Mended, the entry is taken as Enter takes it, and Update writes it.
    ASSERT_TRUE(key(QStringLiteral("BackSpace")));
    ASSERT_TRUE(
        waitFor([&] { return cellEditor() && cellEditor()->text() == QLatin1String("99"); }, kDeskMs));
    ASSERT_TRUE(key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(type(QStringLiteral("12")));
    const QList<QByteArray> writes =
        press(*set().cmdOption[0], [&] { return dialogs.prompts.contains(modMain::LoadResText(5311)); });
    EXPECT_EQ(ins().Warning(0), 12.0f);
    EXPECT_TRUE(writes.join(' ').contains("A1,W, 12.0,")) << writes.join(' ').data();
}

// A blank entry is refused, and its editor shows "-----".
TEST_P(SetOnTheDesk, DISABLED_ABlankEntryIsRefusedAndShowsDashes) {
    const QString before = grid().textMatrix(2, 1);
    ASSERT_TRUE(clickCell(2, 1));
    ASSERT_TRUE(type(QStringLiteral("5")));
    ASSERT_TRUE(waitFor([&] { return cellEditor() && cellEditor()->text() == QLatin1String("5"); }, kDeskMs));
    ASSERT_TRUE(key(QStringLiteral("BackSpace")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(
        waitFor([&] { return cellEditor() && cellEditor()->text() == QLatin1String("-----"); }, kDeskMs))
        << (cellEditor() ? cellEditor()->text().toStdString() : "no editor");
    EXPECT_EQ(grid().textMatrix(2, 1), before);
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return !cellEditor() || !cellEditor()->isVisible(); }, kDeskMs));
    EXPECT_FALSE(ins().Change_Warn(0));
}

// Detail Settings: a station name with Japanese characters (as an input method puts them into the
// editor) turns red, and OK is refused with "Improper data found ( Station List )" until the name is
// mended; the mended name is the one written.
TEST_P(SetOnTheDesk, DISABLED_AStationNameWithJapaneseCharactersIsRefusedUntilMended) {
    const QString refused = modMain::LoadResText(8056, modMain::LoadResText(8038));
    bool refusedWhileRed = false, red = false, opened = false;
    QPointer<frmFsDialog> dialog;
    QTimer person;
    person.setInterval(50);
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* d = qobject_cast<frmFsDialog*>(QApplication::activeModalWidget());
        if (!d || dialog || QApplication::activeWindow() != d) return;
        dialog = d;
        opened = true;
        person.stop();
        platform::FlexGrid& g = *d->vfgStation;
        // A name put into the cell's editor as an input method puts it, or typed key by key.
        const auto name = [&](const QString& text, bool typed) {
            const QModelIndex cell = g.model()->index(2, 1);
            g.scrollTo(cell);
            g.setCurrentIndex(cell);
            g.edit(cell);
            const QPointer<QLineEdit> editor = g.viewport()->findChild<QLineEdit*>();
            if (!editor || !keyboardIn(editor)) return false;
            if (!typed)
                editor->setText(text);
            else if (!key(QStringLiteral("End")) || !key(QStringLiteral("shift+Home")) || !type(text) ||
                     !waitFor([&] { return editor && editor->text() == text; }, kDeskMs))
                return false;
            return key(QStringLiteral("Return")) &&
                   waitFor(
                       [&] {
                           return g.viewport()->findChild<QLineEdit*>() == nullptr ||
                                  !g.viewport()->findChild<QLineEdit*>()->isVisible();
                       },
                       kDeskMs);
        };
        ASSERT_TRUE(name(QStringLiteral("東京駅"), false));
        red = g.cellBackColor(2, 1) == frmFsDialog::invalidColor();
        ASSERT_TRUE(click(*d->cmdOK));
        refusedWhileRed =
            waitFor([&] { return dialogs.prompts.contains(refused); }, kDeskMs) && d->isVisible();
        ASSERT_TRUE(name(QStringLiteral("Tokyo-1"), true));
        ASSERT_TRUE(click(*d->cmdOK));
    });
    person.start();
    ASSERT_TRUE(click(*set().cmdOptionDisp[5]));
    // The dialog is gone once OK took the list.
    ASSERT_TRUE(waitFor([&] { return opened && !dialog; }, kDeskMs));
    EXPECT_TRUE(red);
    EXPECT_TRUE(refusedWhileRed) << dialogs.prompts.join('|').toStdString();
    EXPECT_EQ(ins().StationList(2), QStringLiteral("Tokyo-1"));

    const QList<QByteArray> writes =
        press(*set().cmdOption[0], [&] { return dialogs.prompts.contains(modMain::LoadResText(5311)); });
    EXPECT_EQ(pty.withSimulator([](zdsim::InstrumentSimulator& s) { return s.station(2); }).trimmed(),
              QByteArray("Tokyo-1"))
        << writes.join(' ').data();
}

// Keys that edit are no characters for the key filters: Delete deletes in the identity boxes and in a
// station name's editor, and select all selects there, without a beep. Escape in a name's open editor
// drops the edit and the cell keeps its name; Escape with no editor open is Cancel, which takes
// nothing.
TEST_P(SetOnTheDesk, DISABLED_DeleteAndSelectAllEditAndEscapeDropsAStationNameEdit) {
    const platform::BeepCount beeps;
    for (int box : {0, 2}) {
        QLineEdit& b = *set().txtOption[size_t(box)];
        SCOPED_TRACE(b.objectName().toStdString());
        const QString before = b.text();
        ASSERT_TRUE(click(b));
        ASSERT_TRUE(keyboardIn(&b));
        ASSERT_TRUE(key(QStringLiteral("Home")) && key(QStringLiteral("Delete")));
        EXPECT_TRUE(waitFor([&] { return b.text() == before.mid(1); }, kDeskMs)) << b.text().toStdString();
    }
    EXPECT_EQ(ins().SerialNo(), set().txtOption[0]->text());
    EXPECT_EQ(ins().UserID(), set().txtOption[2]->text());

    const QString name2 = ins().StationList(2), name3 = ins().StationList(3);
    QString droppedShows, editedShows;
    bool stayedOpen = false, opened = false;
    QPointer<frmFsDialog> dialog;
    QTimer person;
    person.setInterval(50);
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* d = qobject_cast<frmFsDialog*>(QApplication::activeModalWidget());
        if (!d || dialog || QApplication::activeWindow() != d) return;
        dialog = d;
        opened = true;
        person.stop();
        // A person who cannot go on closes the dialog, so the test ends with its failure.
        const auto leave = qScopeGuard([d] {
            if (::testing::Test::HasFatalFailure()) d->cmdCancel->click();
        });
        platform::FlexGrid& g = *d->vfgStation;
        const auto editorOf = [&g] { return g.viewport()->findChild<QLineEdit*>(); };
        const auto closed = [&] {
            return waitFor([&] { return !editorOf() || !editorOf()->isVisible(); }, kDeskMs);
        };
        const auto open = [&](int row) {
            const QModelIndex cell = g.model()->index(row, 1);
            g.scrollTo(cell);
            g.setCurrentIndex(cell);
            g.edit(cell);
            return editorOf() && keyboardIn(editorOf());
        };
        ASSERT_TRUE(open(2));
        ASSERT_TRUE(type(QStringLiteral("esc")));
        ASSERT_TRUE(
            waitFor([&] { return editorOf() && editorOf()->text() == QLatin1String("esc"); }, kDeskMs));
        ASSERT_TRUE(key(QStringLiteral("Escape")));
        ASSERT_TRUE(closed());
        droppedShows = g.textMatrix(2, 1);
        stayedOpen = d->isVisible();

        ASSERT_TRUE(open(3));
        ASSERT_TRUE(key(QStringLiteral("Home")) && key(QStringLiteral("Delete")));
        ASSERT_TRUE(waitFor([&] { return editorOf() && editorOf()->text() == name3.mid(1); }, kDeskMs));
        ASSERT_TRUE(key(QStringLiteral("ctrl+a")) && type(QStringLiteral("NEW-3")));
        ASSERT_TRUE(
            waitFor([&] { return editorOf() && editorOf()->text() == QLatin1String("NEW-3"); }, kDeskMs));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        ASSERT_TRUE(closed());
        editedShows = g.textMatrix(3, 1);
        ASSERT_TRUE(keyboardIn(&g));
        ASSERT_TRUE(key(QStringLiteral("Escape")));
    });
    person.start();
    ASSERT_TRUE(click(*set().cmdOptionDisp[5]));
    ASSERT_TRUE(waitFor([&] { return opened && !dialog; }, kDeskMs));
    EXPECT_EQ(droppedShows, name2);
    EXPECT_TRUE(stayedOpen) << "Escape in the editor is not Cancel";
    EXPECT_EQ(editedShows, QStringLiteral("NEW-3"));
    EXPECT_EQ(beeps.count(), 0);
    EXPECT_EQ(ins().StationList(2), name2);
    EXPECT_EQ(ins().StationList(3), name3);
    EXPECT_FALSE(ins().Change_StationList(2) || ins().Change_StationList(3));
}

INSTANTIATE_TEST_SUITE_P(Languages, SetOnTheDesk,
                         ::testing::Values(platform::UiLanguage::English, platform::UiLanguage::Japanese),
                         [](const auto& info) {
                             return info.param == platform::UiLanguage::English ? "English" : "Japanese";
                         });

// One language a case, so that the two run beside each other, each on its own desk.
TEST(SetDesk, ThePageWritesOnlyWhatThePersonSawAndChoseInEnglish) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/SetOnTheDesk.DISABLED_*/English"), 540000, 7);
}

TEST(SetDesk, ThePageWritesOnlyWhatThePersonSawAndChoseInJapanese) {
    SKIP_WITHOUT_A_DESK();
    testsupport::runChildOnADesk(QStringLiteral("Languages/SetOnTheDesk.DISABLED_*/Japanese"), 540000, 7);
}

}  // namespace
