// A window's size and place fitted into the screen's available area, and the size of what scrolls
// inside it where the area is smaller than the window's minimum.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/widgets/Screen.h"
#include "platform/widgets/WindowFit.h"

namespace {

using platform::fitIntoArea;
using platform::scrolledSize;

const QSize kMinimum(776, 550);  // the main window's minimum at 96 dpi

TEST(WindowFit, AWindowLiesWhollyOnTheAvailableArea) {
    struct Case {
        const char* name;
        QRect area, wanted, fitted;
    };
    const Case cases[] = {
        {"fits: as it is", {0, 0, 1024, 768}, {100, 50, 800, 600}, {100, 50, 800, 600}},
        {"saved on a larger screen, centred on 800x600",
         {0, 0, 800, 600},
         {-111, -101, 1022, 802},
         {0, 0, 800, 600}},
        // A scale of 2 on 1920x1080: the area is below the minimum's height, and the title bar
        // stays on it.
        {"scale 2 on 1920x1080", {0, 0, 960, 540}, {-134, -75, 1229, 691}, {0, 0, 960, 540}},
        {"a panel along the top", {0, 28, 800, 572}, {-111, -101, 1022, 802}, {0, 28, 800, 572}},
        {"off the right and bottom edges: moved in",
         {0, 0, 1024, 768},
         {600, 500, 800, 600},
         {224, 168, 800, 600}},
        {"below its minimum: grown, moved in", {0, 0, 1024, 768}, {312, 234, 400, 300}, {248, 218, 776, 550}},
        {"on a second screen", {1920, 0, 1280, 1024}, {1800, -20, 800, 600}, {1920, 0, 800, 600}},
        {"wider than the area only", {0, 0, 1024, 768}, {-50, 100, 1124, 600}, {0, 100, 1024, 600}},
    };
    for (const Case& c : cases) EXPECT_EQ(fitIntoArea(c.wanted, c.area, kMinimum), c.fitted) << c.name;
}

TEST(WindowFit, WhatScrollsKeepsTheMinimumAndTheBarsTakeTheirRoom) {
    struct Case {
        const char* name;
        QSize room, scrolled;
    };
    const int bar = 16;
    const Case cases[] = {
        {"room enough: no bar", {800, 560}, {800, 560}},
        {"exactly the minimum", {776, 550}, {776, 550}},
        {"too low: the vertical bar takes width", {800, 519}, {784, 550}},
        {"too narrow: the horizontal bar takes height", {770, 600}, {776, 584}},
        {"too low, and the vertical bar makes it too narrow", {780, 540}, {776, 550}},
        {"too small both ways", {700, 500}, {776, 550}},
    };
    for (const Case& c : cases) EXPECT_EQ(scrolledSize(c.room, kMinimum, bar), c.scrolled) << c.name;
}

TEST(WindowFit, CentredOnAPoint) {
    EXPECT_EQ(platform::centredOn({400, 300}, {200, 100}), QRect(300, 250, 200, 100));
    EXPECT_EQ(platform::centredOn({400, 300}, {1001, 801}), QRect(-100, -100, 1001, 801));
}

// The one placing of a window on the area: fitted by fitIntoArea, the window moved there and sized
// as its kind asks (a splash keeps its size, the main window takes the fitted size, a dialog laid
// out at a fixed size takes it as its fixed size), its frame outside the fitted size.
TEST(WindowFit, AWindowIsPlacedOnTheAreaByOneRule) {
    const QRect area = platform::screenArea();
    const QSize frame(10, 30);
    const QRect tooLarge = platform::centredOn(area.center(), area.size() + QSize(200, 100));
    const QRect fitted(area.topLeft(), area.size());
    for (const auto sizing : {platform::Sizing::Keep, platform::Sizing::Resize, platform::Sizing::Fixed}) {
        SCOPED_TRACE(int(sizing));
        QWidget window;
        window.resize(300, 200);
        EXPECT_EQ(platform::placeOnArea(window, tooLarge, frame, QSize(), sizing), fitted);
        EXPECT_EQ(window.pos(), fitted.topLeft());
        EXPECT_EQ(window.size(), sizing == platform::Sizing::Keep ? QSize(300, 200) : fitted.size() - frame);
        EXPECT_EQ(window.minimumSize() == window.size(), sizing == platform::Sizing::Fixed);
    }
    // A window that fits lies where it is asked to, and no smaller than its minimum.
    QWidget window;
    const QRect wanted(area.left() + 20, area.top() + 10, 200, 100);
    EXPECT_EQ(platform::placeOnArea(window, wanted, frame, QSize(400, 300), platform::Sizing::Resize),
              QRect(wanted.topLeft(), QSize(400, 300)));
    EXPECT_EQ(window.size(), QSize(400, 300) - frame);
}

}  // namespace
