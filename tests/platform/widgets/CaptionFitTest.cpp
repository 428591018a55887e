// Fitting captions: where lines break (never inside a bracket group), and what each kind of control does with
// a caption too long for it: wrap where it has the height, else a smaller font down to the floor, else a
// wider control; a row shares one size; a control is fitted once per caption, font and size.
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
