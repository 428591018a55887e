// Every caption of the main window shows whole, in English and in Japanese, after start-up and
// after the power-off reset, which puts the display font back on every control.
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
#include "platform/UiLanguage.h"
#include "platform/widgets/CaptionFit.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/StartFolderFixture.h"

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

// For a look by eye (run under a display with --gtest_also_run_disabled_tests): the Download and
// Set pages before and after a power-off reset, saved as PNG files in $ZD4410_SHOTS (default
// /tmp/app).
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
