// Fitting captions: where lines break, and what each kind of control does with a caption too long
// for it: wrap where it has the height, else widen into the free room beside it, else a smaller
// font down to the floor, else a wider control; each caption of a row takes the size it needs; a
// control is fitted once per caption, place, font and room.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "platform/widgets/CaptionFit.h"
#include "platform/widgets/CaptionLabel.h"
#include "platform/widgets/Controls.h"

using namespace platform;

namespace {

QFont nineNine() {
    QFont f;
    f.setPointSizeF(9);
    return f;
}

TEST(CaptionFit, LinesBreakBetweenWordsOnly) {
    const QFontMetrics m(nineNine());
    const struct {
        QString text;
        QString widthOf;  // the line width allowed is this text's width
        QStringList lines;
    } cases[] = {
        {"Export     csv file", "csv file", {"Export", "csv file"}},
        {"Instrument Information", "Instrument Information", {"Instrument Information"}},
        {"Information", "Inf", {"Information"}},  // a word wider than the line stands alone
        {"CSVファイルへ出力", "CSVファイルへ", {"CSVファイルへ", "出力"}},
        {"CSVファイルへ出力", "CSVファイ", {"CSV", "ファイルへ", "出力"}},
        {"CSVファイルから入力", "CSVファイルから", {"CSVファイルから", "入力"}},
        {"シリアル番号(20文字)", "シリアル番号(2", {"シリアル番号", "(20文字)"}},
        {"", "x", {""}},
        // A line starts before a bracket group or after it, never inside it, not even at a blank.
        {"Serial No.(20 Characters)", "Serial No.", {"Serial No.", "(20 Characters)"}},
        {"Station ID (16 Characters)", "Station ID (16", {"Station ID", "(16 Characters)"}},
        {"設定を「CSV 出力」で保存", "「CSV 出力」で保存", {"設定を", "「CSV 出力」で保存"}},
        {"ガス［フル スケール］の値", "［フル スケール］の値", {"ガス", "［フル スケール］の値"}},
        {"Unit (mg [dry] per m3)", "Unit (mg", {"Unit", "(mg [dry] per m3)"}},
        {"Time (Sec", "Time", {"Time", "(Sec"}},  // a bracket never closed makes no group
        // A short note in brackets takes the word before it onto its line rather than stand alone.
        {"インターバルトレンド時間(秒)", "インターバルトレンド時間", {"インターバルトレンド", "時間(秒)"}},
        {"インターバルトレンド時間（秒）",
         "インターバルトレンド時間",
         {"インターバルトレンド", "時間（秒）"}},
        {"Interval Trend Time (Sec)", "Interval Trend Time", {"Interval Trend", "Time (Sec)"}},
        // ... unless that word stands alone on its line.
        {"インターバルトレンド(秒)", "インターバルトレンド", {"インターバルトレンド", "(秒)"}},
        // A line break in the text stays.
        {"Serial No.\n(20 Characters)", "Serial No.(20 Characters)", {"Serial No.", "(20 Characters)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionFit::BreakLines(c.text, m, m.horizontalAdvance(c.widthOf)), c.lines)
            << c.text.toStdString();
}

struct Window {
    QWidget parent;
    Window() {
        parent.setFont(nineNine());
        parent.resize(800, 400);
    }
    // A control just to the right of w, taking the room beside it.
    QWidget* neighbourOf(const QWidget* w) {
        auto* n = new QWidget(&parent);
        n->setGeometry(w->geometry().right() + 4, w->y(), 60, w->height());
        return n;
    }
};

// Each kind of control with a caption too long for it, with a neighbour right beside it or with
// free room to its right.
TEST(CaptionFit, EachKindFitsItsOwnWay) {
    const QString longCaption = QStringLiteral("Calibration Time Limit (days)");
    using Make = QWidget* (*)(QWidget*, const QString&);
    const Make label2 = [](QWidget* p, const QString& t) -> QWidget* {
        return addLabel(p, "l", {0, 0, 1500, 600}, t);
    };
    const Make label1 = [](QWidget* p, const QString& t) -> QWidget* {
        return addLabel(p, "l", {0, 0, 2200, 252}, t);
    };
    const Make check = [](QWidget* p, const QString& t) -> QWidget* {
        return addCheck(p, "c", {0, 0, 2600, 252}, t);
    };
    const Make option = [](QWidget* p, const QString& t) -> QWidget* {
        return addOption(p, "o", {0, 0, 2600, 252}, t);
    };
    const Make button2 = [](QWidget* p, const QString& t) -> QWidget* {
        return addButton(p, "b", {0, 0, 2000, 600}, t);
    };
    const Make button1 = [](QWidget* p, const QString& t) -> QWidget* {
        return addButton(p, "b", {0, 0, 2600, 300}, t);
    };
    const struct {
        const char* what;
        Make make;
        bool neighbour, wraps, widens, shrinks;
    } cases[] = {
        {"label with room for two lines", label2, true, true, false, false},
        {"label one line high beside a neighbour", label1, true, false, false, true},
        {"label one line high with free room", label1, false, false, true, false},
        {"check box beside a neighbour", check, true, false, false, true},
        {"check box with free room", check, false, false, true, false},
        {"option button beside a neighbour", option, true, false, false, true},
        {"option button with free room", option, false, false, true, false},
        {"command button with room for two lines", button2, true, false, false, false},
        {"command button one line high beside a neighbour", button1, true, false, false, true},
        {"command button one line high with free room", button1, false, false, true, false},
    };
    for (const auto& c : cases) {
        Window window;
        QWidget* w = c.make(&window.parent, longCaption);
        const QRect made = w->geometry();
        QWidget* neighbour = c.neighbour ? window.neighbourOf(w) : nullptr;
        // A command button breaks its caption by itself; the others do not show it whole as made.
        if (!qobject_cast<QPushButton*>(w)) {
            ASSERT_FALSE(CaptionFit::Fits(w)) << c.what;
        }
        CaptionFit::Fit(w);
        EXPECT_TRUE(CaptionFit::Fits(w)) << c.what;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->wordWrap(), c.wraps) << c.what;
        }
        EXPECT_EQ(w->width() > made.width(), c.widens) << c.what;
        EXPECT_EQ(w->font().pointSizeF() < 9, c.shrinks) << c.what;
        if (neighbour) {
            EXPECT_LT(w->geometry().right(), neighbour->x()) << c.what;
        }
        EXPECT_EQ(caption(w), longCaption) << c.what;
    }
    Window window;
    QPushButton* button = addButton(&window.parent, "b", {0, 0, 2000, 600}, longCaption);
    EXPECT_EQ(CaptionFit::BreakLines(longCaption, button->fontMetrics(), button->width() - 12).size(), 2);
}

TEST(CaptionFit, TooLongAtTheFloorWidensAndAShorterCaptionRegainsTheFont) {
    Window window;
    QCheckBox* box =
        addCheck(&window.parent, "c", {0, 0, 600, 252}, "A caption far too long for so narrow a box");
    window.neighbourOf(box);
    CaptionFit::Fit(box);
    EXPECT_EQ(box->font().pointSizeF(), CaptionFit::kMinPoints);
    EXPECT_TRUE(CaptionFit::Fits(box));
    EXPECT_GT(box->width(), 40);

    QLabel* label = addLabel(&window.parent, "l", {0, 300, 900, 252}, "A longer label caption");
    window.neighbourOf(label);
    CaptionFit::Fit(label);
    EXPECT_LT(label->font().pointSizeF(), 9);
    label->setText("Short");
    CaptionFit::Fit(label);
    EXPECT_EQ(label->font().pointSizeF(), 9);
    // A font set from outside is the new start.
    QFont big = nineNine();
    big.setPointSizeF(12);
    label->setFont(big);
    CaptionFit::Fit(label);
    EXPECT_EQ(label->font().pointSizeF(), 12);
}

TEST(CaptionFit, NothingChangedFitsNothingAgain) {
    Window window;
    QLabel* label = addLabel(&window.parent, "l", {0, 0, 900, 252}, "A longer label caption");
    window.neighbourOf(label);
    CaptionFit::Fit(label);
    const double fitted = label->font().pointSizeF();
    // Were the label fitted again from its present font, a smaller width would shrink it further;
    // unchanged caption, font, place and room leave it alone.
    QFont kept = label->font();
    CaptionFit::Fit(label);
    EXPECT_EQ(label->font(), kept);
    EXPECT_EQ(label->font().pointSizeF(), fitted);
}

// As on the Download page's lamps: a long caption that has to shrink leaves the short one beside
// it, and the row below, at their size.
TEST(CaptionFit, EachCaptionOfARowTakesTheSizeItNeeds) {
    Window window;
    QLabel* longOne = addLabel(&window.parent, "a", {0, 0, 900, 252}, "シリアルポート");
    QLabel* shortOne = addLabel(&window.parent, "b", {1500, 0, 900, 252}, "接続");
    QLabel* nextRow = addLabel(&window.parent, "c", {0, 600, 900, 252}, "接続");
    QLabel* excepted = addLabel(&window.parent, "d", {3000, 0, 900, 252}, "シリアルポート");
    for (QLabel* l : {longOne, shortOne, excepted}) window.neighbourOf(l);
    CaptionFit::FitAll(&window.parent, {excepted});
    EXPECT_LT(longOne->font().pointSizeF(), 9);
    EXPECT_TRUE(CaptionFit::Fits(longOne));
    EXPECT_EQ(shortOne->font().pointSizeF(), 9);
    EXPECT_EQ(nextRow->font().pointSizeF(), 9);
    EXPECT_EQ(excepted->font().pointSizeF(), 9);
}

// A control widened into free room gives it back when the room shrinks (a smaller window moves
// its neighbour closer), and is fitted again from the width it had before. Room that grows fits
// nothing again: with a layout that places the neighbour right after the control, the row would
// otherwise creep to the right at every pass.
TEST(CaptionFit, RoomThatShrinksFitsAgainRoomThatGrowsDoesNot) {
    Window window;
    QCheckBox* box = addCheck(&window.parent, "c", {0, 0, 1800, 252}, "Automatic Download");
    QWidget* neighbour = window.neighbourOf(box);
    const int madeWidth = box->width();
    neighbour->move(box->width() + 80, 0);  // a wider window: room beside the box
    CaptionFit::FitAll(&window.parent);
    EXPECT_GT(box->width(), madeWidth);
    EXPECT_EQ(box->font().pointSizeF(), 9);

    neighbour->move(madeWidth + 6, 0);  // the smallest window
    CaptionFit::FitAll(&window.parent);
    EXPECT_LT(box->geometry().right(), neighbour->x());
    EXPECT_LT(box->font().pointSizeF(), 9);
    EXPECT_TRUE(CaptionFit::Fits(box));

    // The neighbour placed after the box, as a layout that chains a row does, again and again.
    for (int pass = 0; pass < 5; ++pass) {
        neighbour->move(box->geometry().right() + 6, 0);
        CaptionFit::FitAll(&window.parent);
    }
    EXPECT_LE(box->width(), madeWidth + 4);
    EXPECT_LT(box->geometry().right(), neighbour->x());
}

// A wrapped label draws the lines the caption fitting breaks: the short note in brackets goes
// onto the second line with the word before it, where Qt's own breaking leaves it alone there.
TEST(CaptionFit, AWrappedLabelDrawsTheLinesOfTheOneBreakRule) {
    Window window;
    const QString text = QStringLiteral("インターバルトレンド時間(秒)");
    const QFontMetrics m(nineNine());
    QLabel* label = addLabel(&window.parent, "l", {0, 0, 2220, 600}, text, Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    ASSERT_NE(qobject_cast<CaptionLabel*>(label), nullptr);
    ASSERT_GT(label->width(), m.horizontalAdvance(QStringLiteral("インターバルトレンド時間")));
    ASSERT_LT(label->width(), m.horizontalAdvance(text));
    EXPECT_TRUE(CaptionFit::Fits(label));
    const int twoLines = label->heightForWidth(label->width());
    EXPECT_GT(twoLines, label->heightForWidth(1000));

    // The ink of the second line reaches as far as "時間(秒)" does, well past a lone "(秒)".
    label->setAttribute(Qt::WA_DontShowOnScreen);
    window.parent.show();
    const QImage image = label->grab().toImage();
    int right = -1;
    for (int y = twoLines / 2; y < twoLines; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) right = std::max(right, x);
    EXPECT_GT(right, m.horizontalAdvance(QStringLiteral("時(秒)")));
    EXPECT_LE(right, m.horizontalAdvance(QStringLiteral("時間(秒)")) + 2);
}

}  // namespace
