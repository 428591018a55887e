// The cursor and its readout, keys and clicks, the zoom with its scroll bar, and the search for
// the event mark under the mouse.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "GraphTestSupport.h"
#include "graph/GraphScale.h"

using namespace graphtest;

namespace {

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(w, &release);
}

void click(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button, button,
                      modifiers);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), button, {},
                        modifiers);
    QCoreApplication::sendEvent(w, &release);
}

// A picture whose plot is exactly 12000 twips wide (after the value column, 1200 twips, on its
// left): with points a minute apart over 600 s, a second is 20 twips and a click lands exactly on a
// point.
struct CursorGraph : RecordedGraph {
    explicit CursorGraph(int points = 11) : RecordedGraph(13656, 4500) {
        g.setBorderStyle(0);
        std::vector<float> v(static_cast<std::size_t>(points));
        for (int i = 0; i < points; ++i) v[std::size_t(i)] = float(i % 10);
        fill({v});
        refresh();
    }
};

}  // namespace

TEST(GraphCursor, KeysMoveTheCursorOnlyWithinThePoints) {
    const struct {
        int from, key, shift, to;
    } cases[] = {
        {0, kLeft, 0, 0},  {5, kLeft, 0, 4},  {29, kRight, 0, 29}, {28, kRight, 0, 29},
        {9, kLeft, 1, 9},  {10, kLeft, 1, 0}, {19, kRight, 1, 19}, {18, kRight, 1, 28},
        {5, kRight, 2, 6}, {5, kRight, 4, 6}, {5, 65, 0, 5},  // Ctrl and Alt change nothing; A is no move
    };
    CursorGraph r(30);
    for (const auto& c : cases) {
        r.g.setCursorIndex(float(c.from));
        r.g.handleKey(c.key, c.shift);
        EXPECT_EQ(r.g.CursorIndex(), c.to) << c.from << " key " << c.key << " shift " << c.shift;
    }
}

TEST(GraphCursor, TheReadoutMovesUpAndDownWithinThePictureHeight) {
    CursorGraph r;  // 4500 twips: 300 pixels
    for (int i = 0; i < 400; ++i) r.g.handleKey(kUp, 0);
    EXPECT_EQ(r.g.ReadoutOffset(), -300);
    r.g.handleKey(kDown, 0);
    EXPECT_EQ(r.g.ReadoutOffset(), -299);
    r.g.handleKey(kDown, 1);
    EXPECT_EQ(r.g.ReadoutOffset(), -289);
    // The label follows the offset in pixels.
    const float top = r.g.cursorView().readoutTop;
    r.g.handleKey(kDown, 0);
    EXPECT_FLOAT_EQ(r.g.cursorView().readoutTop, top + 15);
}

TEST(GraphCursor, KeyAndMouseEventsComeFirstAndTheHostMayChangeThem) {
    CursorGraph r;
    QObject::connect(&r.g, &graph::uclVokGraph::KeyDown, [](graph::KeyArgs& a) {
        if (a.KeyCode == kRight) a.KeyCode = kLeft;  // the host turns Right into Left
    });
    r.g.setCursorIndex(5);
    pressKey(&r.g, Qt::Key_Right);
    EXPECT_EQ(r.g.CursorIndex(), 4);
    pressKey(&r.g, Qt::Key_Left, Qt::ShiftModifier);  // Shift+Left from 4: nothing
    EXPECT_EQ(r.g.CursorIndex(), 4);

    std::vector<graph::MouseArgs> seen;
    QObject::connect(&r.g, &graph::uclVokGraph::MouseDown, [&](graph::MouseArgs& a) {
        seen.push_back(a);
        a.X = r.g.PlotLeft() + 20 * 420 - 1;  // just left of point 7
    });
    click(&r.g, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Button, 2);
    EXPECT_EQ(seen[0].Shift, 1);
    EXPECT_FLOAT_EQ(seen[0].X, 150);  // pixels to twips
    EXPECT_FLOAT_EQ(seen[0].Y, 300);
    EXPECT_EQ(r.g.CursorIndex(), 7);
}

TEST(GraphCursor, AClickPutsTheCursorOnThePointRightOfIt) {
    CursorGraph r;
    const struct {
        float x;
        int index;
    } cases[] = {
        {-300, 0},       // left of point 0
        {0, 0},          // on point 0
        {20 * 180, 4},   // exactly on point 3: the next one
        {20 * 170, 3},   // between points 2 and 3
        {20 * 600, 10},  // on the last point
        {20 * 650, 10},  // right of it
    };
    ASSERT_FLOAT_EQ(r.g.PlotWidth(), 12000);
    for (const auto& c : cases) {
        r.g.placeCursorAt(r.g.PlotLeft() + c.x);
        EXPECT_EQ(r.g.CursorIndex(), c.index) << c.x;
    }
    // An empty graph has nowhere to put it.
    CursorGraph empty(0);
    empty.g.placeCursorAt(500);
    EXPECT_EQ(empty.g.CursorIndex(), 0);
}

TEST(GraphCursor, APaintPullsTheCursorIntoTheVisibleRange) {
    CursorGraph r(100);
    r.g.setMinX(float(r.g.Seconds(50)));
    r.g.setMaxX(float(r.g.Seconds(99)));
    r.g.setCursorIndex(10);
    r.refresh();
    EXPECT_EQ(r.g.CursorIndex(), 50);

    r.g.setMinX(0);
    r.g.setMaxX(float(r.g.Seconds(80)));
    r.g.setCursorIndex(95);
    r.refresh();
    EXPECT_EQ(r.g.CursorIndex(), 80);

    // A range end between points: the last point at or before it.
    r.g.setMinX(float(r.g.Seconds(50)) + 30);
    r.g.setMaxX(float(r.g.Seconds(99)));
    r.g.setCursorIndex(10);
    r.refresh();
    EXPECT_EQ(r.g.CursorIndex(), 50);
}

TEST(GraphCursor, TheReadoutListsVisibleSeriesAndPlacesItselfByAllOfThem) {
    RecordedGraph r(12456, 4500);
    r.fill({{1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 0}, {5, 5, graph::kGapValue, 5, 5, 5, 5}}, 60,
           QStringLiteral("#0.0"));
    r.g.setFormatY(QString(), 2);
    r.g.setValueName(0, QStringLiteral("<b>CO</b> & \"H2\""));  // stored text is shown as it stands
    r.g.setSampleVisible(1, false);
    r.g.setMinY(0, 0);
    r.g.setMaxY(10, 0);
    r.refresh();

    r.g.setCursorIndex(1);
    r.g.handleKey(kRight, 0);
    const graph::CursorView& c = r.g.cursorView();
    EXPECT_EQ(c.readout, QStringLiteral("[12/14 08:02:00]\r\n<b>CO</b> & \"H2\" : 3.0\r\nS2 : -----\r\n"));
    EXPECT_EQ(r.g.FormatY(2), QStringLiteral("##0.0"));
    EXPECT_EQ(r.g.accessibleDescription(),
              QStringLiteral("[12/14 08:02:00]\n<b>CO</b> & \"H2\" : 3.0\nS2 : -----"));
    r.g.handleKey(kRight, 0);
    EXPECT_EQ(c.readout, QStringLiteral("[12/14 08:03:00]\r\n<b>CO</b> & \"H2\" : 4.0\r\nS2 : 5.0\r\n"));

    // The line runs one pixel inside the frame, on the point.
    EXPECT_FLOAT_EQ(c.lineX, r.g.xPos(180));
    EXPECT_FLOAT_EQ(c.lineTop, r.g.PlotTop() + 15);
    EXPECT_FLOAT_EQ(c.lineBottom, r.g.PlotTop() + r.g.PlotHeight() - 15);
    // The hidden series' zeros are the lowest samples: the label stands on the bottom edge.
    EXPECT_FLOAT_EQ(c.readoutHeight, 3 * 216);
    EXPECT_FLOAT_EQ(c.readoutTop, r.g.PlotTop() + r.g.PlotHeight() - 3 * 216);

    // Up to the middle of the range the label is right of the line, after it left of it.
    EXPECT_FLOAT_EQ(c.readoutLeft, c.lineX + 30);  // point 3 of 0 .. 6
    r.g.handleKey(kRight, 0);
    EXPECT_FLOAT_EQ(c.readoutLeft, c.lineX - c.readoutWidth - 30);
    EXPECT_FLOAT_EQ(c.readoutWidth, QStringLiteral("<b>CO</b> & \"H2\" : 5.0").size() * 108);
}

TEST(GraphCursor, TheCursorTurnsSolidWithTheFocus) {
    CursorGraph r;
    EXPECT_FALSE(r.g.cursorSolid());
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&r.g, &in);
    EXPECT_TRUE(r.g.cursorSolid());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&r.g, &out);
    EXPECT_FALSE(r.g.cursorSolid());
}

TEST(GraphZoom, AFactorShowsThatPartOfThePointsWithAScrollBar) {
    CursorGraph r(100);
    QScrollBar* bar = r.g.scrollBar();
    r.picture.calls.clear();
    r.g.setZoom(3);
    EXPECT_EQ(r.g.Zoom(), 3);
    EXPECT_TRUE(bar->isVisibleTo(&r.g));
    EXPECT_EQ(bar->maximum(), 66);
    EXPECT_EQ(bar->pageStep(), 32);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FLOAT_EQ(r.g.MinX(), 0);
    EXPECT_FLOAT_EQ(r.g.MaxX(), float(r.g.Seconds(32)));
    EXPECT_TRUE(r.picture.calls.empty());  // the factor alone does not repaint

    // Scrolling moves the window and repaints.
    bar->setValue(10);
    EXPECT_FLOAT_EQ(r.g.MinX(), float(r.g.Seconds(10)));
    EXPECT_FLOAT_EQ(r.g.MaxX(), float(r.g.Seconds(43)));
    EXPECT_FALSE(r.picture.calls.empty());
    bar->setValue(66);
    EXPECT_FLOAT_EQ(r.g.MinX(), float(r.g.Seconds(66)));
    EXPECT_FLOAT_EQ(r.g.MaxX(), float(r.g.Seconds(99)));

    r.g.setZoom(1);
    EXPECT_FALSE(bar->isVisibleTo(&r.g));
    EXPECT_FLOAT_EQ(r.g.MinX(), 0);
    EXPECT_FLOAT_EQ(r.g.MaxX(), float(r.g.Seconds(99)));
}

TEST(GraphZoom, TheWindowNeverRunsPastTheLastPoint) {
    // 6 points at factor 4: the bar's end would show up to point 6, which holds an old date.
    CursorGraph r(6);
    r.g.setValueX(6, after(100000));
    r.g.setZoom(4);
    r.g.scrollBar()->setValue(r.g.scrollBar()->maximum());
    EXPECT_FLOAT_EQ(r.g.MaxX(), float(r.g.Seconds(5)));

    // Fewer points than the factor: every point, nothing to scroll.
    CursorGraph few(3);
    few.g.setZoom(5);
    EXPECT_EQ(few.g.Zoom(), 5);
    EXPECT_FLOAT_EQ(few.g.MaxX(), float(few.g.Seconds(2)));
    EXPECT_FALSE(few.g.scrollBar()->isVisibleTo(&few.g));

    // Fewer than two points, or a factor below 1: ignored.
    CursorGraph one(1);
    one.g.setZoom(3);
    EXPECT_EQ(one.g.Zoom(), 1);
    few.g.setZoom(0);
    EXPECT_EQ(few.g.Zoom(), 5);
}

TEST(GraphZoom, TheBarTakesItsRoomBelowTheOwnPicture) {
    graph::uclVokGraph g;
    g.setTwipsPerPixel(15, 15);
    g.setBorderStyle(0);
    g.resize(400, 300);
    g.AddSample(QStringLiteral("O2"), kBlue, QStringLiteral("#0.0"), 25);
    for (int i = 0; i < 100; ++i) {
        g.setValueX(i, after(i * 60));
        g.setValueY(0, i, 20.9f);
    }
    g.setSampleCount(100);
    g.setZoom(1);
    g.Refresh();
    EXPECT_EQ(g.Picture().size(), QSize(400, 300));
    g.setZoom(5);
    g.Refresh();
    const int bar = g.scrollBar()->sizeHint().height();
    EXPECT_EQ(g.Picture().height(), 300 - bar - 4);  // and 60 twips to spare
    EXPECT_EQ(g.scrollBar()->geometry(), QRect(0, 300 - bar - 4, 400, bar));
}

TEST(GraphSearch, TheFlaggedMarkUnderTheMouse) {
    RecordedGraph r(12456, 4500);
    const std::vector<float> v(11, 5.0f);
    r.fill({v, v, v, v});
    auto mark = [&](int series, int index, double seconds, const QString& flag) {
        r.g.setEventX(series, index, after(seconds));
        r.g.setEventFlag(series, index, flag);
        r.g.setEventCount(series, std::max(r.g.EventCount(series), index + 1));
    };
    mark(0, 0, 240, QStringLiteral("ALARM"));
    mark(0, 1, 420, QString());  // no text: never found
    mark(2, 0, 260, QStringLiteral("WARNING"));
    mark(3, 0, 500, QStringLiteral("OVER"));
    for (int s : {0, 2, 3}) r.g.setEventVisible(s, true);
    r.g.setEventFlag(1000, 9, QStringLiteral("Alarm"));  // X-point flags are not searched
    r.refresh();
    const long row0 = graph::roundEven(r.g.MarkRowY(0));
    const long row2 = graph::roundEven(r.g.MarkRowY(2));
    const long row3 = graph::roundEven(r.g.MarkRowY(3));

    const struct {
        float x;
        long y;
        const char* name;
        double seconds;
    } cases[] = {
        {241, row0, "ALARM", 240},
        {226, row0 + 179, "ALARM", 240},  // 14 s: inside a fortieth of the 600 s range
        {225, row0, "", 0},               // 15 s: not closer than a fortieth
        {241, row0 + 180, "", 0},         // 180 twips from its row
        {420, row0, "", 0},               // a mark without text
        {540, row3, "", 0},               // the X-point flag there is not searched
        {250, row2, "WARNING", 260},      // equal distances: the nearer row wins
        {250, row0, "ALARM", 240},
        {-1, row0, "", 0},  // outside the visible range
        {601, row0, "", 0},
    };
    for (const auto& c : cases) {
        platform::OleDate date = 99;
        QString name = QStringLiteral("x");
        r.g.SearchEvent(c.x, c.y, date, name);
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.x << ", " << c.y;
        EXPECT_EQ(date, c.seconds == 0 ? 0.0 : after(c.seconds)) << c.x << ", " << c.y;
    }
}

TEST(GraphSearch, KeptDistancesAreWholeSeconds) {
    RecordedGraph r(12456, 4500);
    const std::vector<float> v(11, 5.0f);
    r.fill({v});
    // Two marks 2.5 s either side of the mouse: the first keeps 2 (to even), the second's 2.5 does
    // not beat it. At 3.5 s the first keeps 4, and the second's 3.5 does.
    for (int i = 0; i < 4; ++i) r.g.setEventFlag(0, i, QStringLiteral("M%1").arg(i));
    r.g.setEventX(0, 0, after(300));
    r.g.setEventX(0, 1, after(305));
    r.g.setEventX(0, 2, after(400));
    r.g.setEventX(0, 3, after(407));
    r.g.setEventCount(0, 4);
    r.g.setEventVisible(0, true);
    r.refresh();
    const long row = graph::roundEven(r.g.MarkRowY(0));
    platform::OleDate date = 0;
    QString name;
    r.g.SearchEvent(302.5f, row, date, name);
    EXPECT_EQ(name, QStringLiteral("M0"));
    r.g.SearchEvent(403.5f, row, date, name);
    EXPECT_EQ(name, QStringLiteral("M3"));
    EXPECT_EQ(date, after(407));
}

TEST(GraphCursor, ADoubleClickRaisesMouseDownOnceThenDblClick) {
    CursorGraph r;
    QStringList seen;
    QObject::connect(&r.g, &graph::uclVokGraph::MouseDown, [&](graph::MouseArgs&) { seen << "MouseDown"; });
    QObject::connect(&r.g, &graph::uclVokGraph::MouseUp, [&](graph::MouseArgs&) { seen << "MouseUp"; });
    QObject::connect(&r.g, &graph::uclVokGraph::DblClick, [&] { seen << "DblClick"; });
    const QPointF at(100, 50);
    const QPointF global = r.g.mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent e(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&r.g, &e);
    }
    EXPECT_EQ(seen, QStringList({"MouseDown", "MouseUp", "DblClick", "MouseUp"}));
}
