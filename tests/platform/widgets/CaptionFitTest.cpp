// Fitting captions: where lines break, and what each kind of control does with a caption too long
// for it: wrap where it has the height, else a smaller font down to the floor, else a wider
// control; a row shares one size; a control is fitted once per caption, font and size.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "platform/widgets/CaptionFit.h"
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
        {"インターバルトレンド時間(秒)", "インターバルトレンド時間", {"インターバルトレンド時間", "(秒)"}},
        {"", "x", {""}},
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
};

// Each kind of control with a caption too long for it.
TEST(CaptionFit, EachKindFitsItsOwnWay) {
    const QString longCaption = QStringLiteral("Calibration Time Limit (days)");
    const struct {
        const char* what;
        QWidget* (*make)(QWidget*, const QString&);
        bool wraps, shrinks;
    } cases[] = {
        {"label with room for two lines",
         [](QWidget* p, const QString& t) -> QWidget* {
             return addLabel(p, "l", {0, 0, 1500, 600}, t);
         },
         true, false},
        {"label one line high",
         [](QWidget* p, const QString& t) -> QWidget* {
             return addLabel(p, "l", {0, 0, 1500, 252}, t);
         },
         false, true},
        {"check box",
         [](QWidget* p, const QString& t) -> QWidget* {
             return addCheck(p, "c", {0, 0, 1500, 252}, t);
         },
         false, true},
        {"option button",
         [](QWidget* p, const QString& t) -> QWidget* {
             return addOption(p, "o", {0, 0, 1500, 252}, t);
         },
         false, true},
        {"command button with room for two lines",
         [](QWidget* p, const QString& t) -> QWidget* {
             return addButton(p, "b", {0, 0, 2000, 600}, t);
         },
         false, false},
    };
    for (const auto& c : cases) {
        Window window;
        QWidget* w = c.make(&window.parent, longCaption);
        // A command button breaks its caption by itself; the others do not show it whole as made.
        if (!qobject_cast<QPushButton*>(w)) {
            ASSERT_FALSE(CaptionFit::Fits(w)) << c.what;
        }
        CaptionFit::Fit(w);
        EXPECT_TRUE(CaptionFit::Fits(w)) << c.what;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->wordWrap(), c.wraps) << c.what;
        }
        EXPECT_EQ(w->font().pointSizeF() < 9, c.shrinks) << c.what;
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
    CaptionFit::Fit(box);
    EXPECT_EQ(box->font().pointSizeF(), CaptionFit::kMinPoints);
    EXPECT_TRUE(CaptionFit::Fits(box));
    EXPECT_GT(box->width(), 40);

    QLabel* label = addLabel(&window.parent, "l", {0, 300, 900, 252}, "A longer label caption");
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
    CaptionFit::Fit(label);
    const double fitted = label->font().pointSizeF();
    // Were the label fitted again from its present font, a smaller width would shrink it further;
    // unchanged caption, font and size leave it alone.
    QFont kept = label->font();
    CaptionFit::Fit(label);
    EXPECT_EQ(label->font(), kept);
    EXPECT_EQ(label->font().pointSizeF(), fitted);
}

TEST(CaptionFit, CaptionsOfOneRowShareTheSmallestSize) {
    Window window;
    QLabel* longOne = addLabel(&window.parent, "a", {0, 0, 900, 252}, "シリアルポート");
    QLabel* shortOne = addLabel(&window.parent, "b", {1500, 0, 900, 252}, "接続");
    QLabel* nextRow = addLabel(&window.parent, "c", {0, 600, 900, 252}, "接続");
    QLabel* excepted = addLabel(&window.parent, "d", {3000, 0, 900, 252}, "接続");
    CaptionFit::FitAll(&window.parent, {excepted});
    EXPECT_LT(longOne->font().pointSizeF(), 9);
    EXPECT_EQ(shortOne->font().pointSizeF(), longOne->font().pointSizeF());
    EXPECT_EQ(nextRow->font().pointSizeF(), 9);
    EXPECT_EQ(excepted->font().pointSizeF(), 9);
    EXPECT_TRUE(CaptionFit::Fits(longOne));
}

}  // namespace
