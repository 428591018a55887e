// Every caption of the main window shows whole, in English and in Japanese, after start-up and
// after the power-off reset, which puts the display font back on every control; in a row, each
// caption at the size it needs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/ProgramEnd.h"
#include "app/frmMain.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "device/modAddLib.h"
#include "download/DownloadControl.h"
#include "download/DownloadPage.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/CaptionFit.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "platform/widgets/Shape.h"
#include "tests/app/StartFolderFixture.h"
#include "view/DataViewPage.h"

namespace {

class CaptionFitTest : public StartFolderIn<::testing::TestWithParam<platform::UiLanguage>> {
protected:
    void SetUp() override {
        StartFolderIn::SetUp();
        modAddLib::SetPortLister([](const QString&) { return QStringList(); });
        ProgramEnd::setEndHandler([](int) {});
    }
    void TearDown() override {
        ProgramEnd::setEndHandler({});
        modAddLib::SetPortLister({});
        StartFolderIn::TearDown();
    }
    platform::UiLanguage startLanguage() const override { return GetParam(); }

    platform::ScriptedDialogs dialogs;
};

// The controls whose caption does not show whole, with the caption and the room it has; a
// control hidden for good (the Data View's clipboard button) shows nothing to cut.
std::string clippedCaptions(const frmMain& w) {
    std::string out;
    for (const QWidget* c : w.findChildren<QWidget*>())
        if (!c->isHidden() && !platform::CaptionFit::Fits(c))
            out += c->objectName().toStdString() + " \"" + platform::caption(c).toStdString() + "\" " +
                   std::to_string(c->sizeHint().width()) + " > " + std::to_string(c->width()) + "\n";
    return out;
}

TEST_P(CaptionFitTest, NoCaptionIsClippedAfterStartOrAfterAPowerOffReset) {
    frmMain w;
    w.Show();
    EXPECT_EQ(clippedCaptions(w), "");

    w.downloadControl()->ResetAfterPowerOff();
    EXPECT_EQ(clippedCaptions(w), "");
    // Twice: the fonts go back to the display font every time.
    w.downloadControl()->ResetAfterPowerOff();
    EXPECT_EQ(clippedCaptions(w), "");

    // The smallest window the layout allows gives the laid-out controls their least room.
    w.resize(w.minimumSize());
    for (int page : {0, 1, 2, 3, 4}) {
        w.cmdInst_Click(page);
        EXPECT_EQ(clippedCaptions(w), "") << "page button " << page;
    }
}

// What is wrong with the captions of one row: a caption cut, two controls overlapping, a caption
// smaller than the display font although it would show whole half a point larger in its width.
std::string rowFaults(const std::vector<QWidget*>& row, double displayPoints) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        QWidget* c = row[i];
        const std::string name = c->objectName().toStdString();
        if (!platform::CaptionFit::Fits(c)) out += name + " is cut\n";
        if (i + 1 < row.size() && c->geometry().right() >= row[i + 1]->x())
            out += name + " reaches " + row[i + 1]->objectName().toStdString() + "\n";
        const QFont fitted = c->font();
        if (fitted.pointSizeF() >= displayPoints) continue;
        QFont larger = fitted;
        larger.setPointSizeF(fitted.pointSizeF() + 0.5);
        c->setFont(larger);
        if (platform::CaptionFit::Fits(c))
            out += name + " at " + std::to_string(fitted.pointSizeF()) + " pt would show whole larger\n";
        c->setFont(fitted);
    }
    return out;
}

// The Data View's options and boxes and the Download page's lamp labels, at the smallest window
// after captions were fitted in a larger one: each caption takes the size it needs in the room it
// has, whatever its neighbours need, and gives back room it took in the larger window.
TEST_P(CaptionFitTest, EachCaptionOfARowTakesTheSizeItNeeds) {
    frmMain w;
    w.Show();
    w.resize(1600, 1000);
    w.ShowFrame(3);
    w.downloadControl()->ResetAfterPowerOff();  // the display font again: captions fitted anew
    w.resize(840, 600);
    QCoreApplication::processEvents();
    const double display = modMain::DisplayFont.Size;
    const DataViewPage& view = *w.dataViewPage();
    const DownloadPage& download = *w.downloadPage();
    EXPECT_EQ(
        rowFaults({view.optBrowse[0], view.optBrowse[1], view.chkEvent, view.chkOutline, view.cmdBrowse[0]},
                  display),
        "");
    EXPECT_EQ(rowFaults({download.lblStatus[0], download.shpStatus[1], download.lblStatus[1]}, display), "");
    // Short captions beside one that has to shrink keep the display font.
    for (const QWidget* c :
         std::initializer_list<const QWidget*>{view.optBrowse[0], view.chkOutline, download.lblStatus[1]})
        EXPECT_EQ(c->font().pointSizeF(), display) << c->objectName().toStdString();
}

// For a look by eye (run under a display with --gtest_also_run_disabled_tests): the Download,
// Set and Data View pages before and after a power-off reset, saved as PNG files in
// $ZD4410_SHOTS (default /tmp/app).
TEST_P(CaptionFitTest, DISABLED_SavesThePagesForALook) {
    const QString folder = qEnvironmentVariable("ZD4410_SHOTS", QStringLiteral("/tmp/app"));
    QDir().mkpath(folder);
    const QString language = GetParam() == platform::UiLanguage::English ? "en" : "ja";
    frmMain w;
    w.Show();
    w.resize(840, 600);  // the size of a first start on a small screen
    auto shoot = [&](const QString& when) {
        for (const auto& [index, page] : {std::pair{0, "download"}, std::pair{4, "set"}}) {
            w.cmdInst_Click(index);
            QCoreApplication::processEvents();
            const QString file =
                QStringLiteral("%1/%2-%3-%4.png").arg(folder, QLatin1String(page), language, when);
            EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
        }
        w.ShowFrame(3);  // the Data View, as a table and as a graph
        for (int view : {0, 1}) {
            w.dataViewPage()->optBrowse[size_t(view)]->setChecked(true);
            w.Form_Resize();
            QCoreApplication::processEvents();
            const QString file =
                QStringLiteral("%1/view-%2-%3-%4.png")
                    .arg(folder, view ? QStringLiteral("graph") : QStringLiteral("table"), language, when);
            EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
        }
        w.dataViewPage()->optBrowse[0]->setChecked(true);
    };
    shoot(QStringLiteral("start"));
    w.downloadControl()->ResetAfterPowerOff();
    shoot(QStringLiteral("after-reset"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, CaptionFitTest,
                         ::testing::Values(platform::UiLanguage::English, platform::UiLanguage::Japanese),
                         [](const auto& info) {
                             return std::string(info.param == platform::UiLanguage::English ? "English"
                                                                                            : "Japanese");
                         });

}  // namespace
