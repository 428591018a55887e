// Where the progress window stands: clear of the information log (and of the page buttons where
// there is room), on the screen, beside the owner where the owner leaves no room inside it.
#include <gtest/gtest.h>

#include "device/progress/ProgressPlace.h"

namespace {

const QSize kWindow(304, 180);

struct Case {
    const char* name;
    QRect screen, owner, log, buttons;
    QPoint expected;
};

TEST(ProgressPlace, ClearOfTheLogAndOnTheScreen) {
    const Case cases[] = {
        // A wide window: between the log and the button column, level with the log's bottom.
        {"room beside the log", {0, 0, 1600, 900}, {100, 50, 1300, 800}, {110, 140, 700, 420},
         {1240, 110, 150, 700}, {818, 380}},
        // The demo's window on a small screen: no room beside the log or the window, so below
        // the log's newest lines.
        {"below the log", {0, 0, 1024, 768}, {92, 84, 842, 625}, {101, 195, 434, 323}, {824, 116, 101, 584},
         {101, 526}},
        // Room on the screen right of the window.
        {"beside the window", {0, 0, 1600, 900}, {0, 0, 842, 625}, {9, 111, 434, 480}, {732, 32, 101, 584},
         {850, 411}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = ProgressPlace::place(kWindow, c.screen, c.owner, {c.log, c.buttons});
        const QRect r(at, kWindow);
        EXPECT_EQ(at, c.expected);
        EXPECT_TRUE(c.screen.contains(r));
        EXPECT_FALSE(r.intersects(c.log));
        EXPECT_FALSE(r.intersects(c.buttons));
    }
}

// A window that fills the screen leaves no place clear of everything: the log's newest lines stay
// readable, the buttons may be covered; where even the log cannot be kept clear, the least of it is
// covered and the window stays on the screen.
TEST(ProgressPlace, WithoutRoomTheLogComesFirst) {
    const QRect screen(0, 0, 800, 600);
    const QRect owner(0, 0, 800, 600);
    const QRect log(8, 100, 420, 420);
    const QRect buttons(700, 30, 95, 560);
    QRect r(ProgressPlace::place(kWindow, screen, owner, {log, buttons}), kWindow);
    EXPECT_TRUE(screen.contains(r));
    EXPECT_FALSE(r.intersects(log));

    const QRect wholeScreenLog(0, 0, 800, 600);
    r = QRect(ProgressPlace::place(kWindow, screen, owner, {wholeScreenLog}), kWindow);
    EXPECT_TRUE(screen.contains(r));
}

}  // namespace
