// Pictures of the alarm-trend window in English and Japanese for a look by eye (run by hand under
// a display: QT_QPA_PLATFORM=xcb DISPLAY=... --gtest_also_run_disabled_tests). Saves PNGs to
// /tmp/drill/.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "tests/drilldown/DrillFixture.h"

namespace {

class DrillLookTest : public DrillFixture {};

void shoot(QWidget& w, const QString& name) {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const QString folder = qEnvironmentVariable("ZD4410_SHOTS", QStringLiteral("/tmp/drill"));
    QDir().mkpath(folder);
    w.grab().save(folder + "/" + name + ".png");
}

TEST_F(DrillLookTest, DISABLED_TheWindowInEnglishAndJapanese) {
    for (bool japanese : {false, true}) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        const QString lang = japanese ? "ja" : "en";
        open(mainTrend(), {.graph = true, .summary = true, .events = true, .cursor = true});
        window->resize(1280, 860);
        shoot(*window, lang + "-graph-summary");
        window->cmbBrowse->setCurrentIndex(2);
        shoot(*window, lang + "-graph-zoom5");
        window->resize(840, 600);
        window->cmbBrowse->setCurrentIndex(0);
        shoot(*window, lang + "-graph-840");
        window->resize(1280, 860);
        window->optBrowse[0]->setChecked(true);
        shoot(*window, lang + "-table-summary");
        window->cmdBrowse[3]->click();
        shoot(*window, lang + "-table");
        window->resize(600, 400);  // below the smallest size
        shoot(*window, lang + "-small");
    }
}

// Opened from a main window of the size a first start gives on a small screen, as the drill-down
// opens it: the whole screen is saved, so a window that does not fit shows cut off.
TEST_F(DrillLookTest, DISABLED_OpenedFromAWindowOfTheStartSize) {
    QWidget mainWindow;
    mainWindow.resize(840, 600);
    mainWindow.show();
    for (bool japanese : {false, true}) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        const QString lang = japanese ? "ja" : "en";
        for (bool graph : {true, false}) {
            dataView->optBrowse[graph ? 1 : 0]->setChecked(true);
            dataView->vfgSummary->setVisible(true);
            DrillDown::DrillSeqNo = mainTrend();
            DrillDown::DrillKind = 2;
            DrillDown::DrillBaseDate = platform::makeDate(2024, 6, 23, 10, 0, 30);
            frmIntermittence drill(&mainWindow, *dataView);
            drill.show();
            for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
            const QString folder = qEnvironmentVariable("ZD4410_SHOTS", QStringLiteral("/tmp/drill"));
            QDir().mkpath(folder);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QStringLiteral("%1/drill-840-%2-%3.png").arg(folder, graph ? "graph" : "table", lang));
        }
    }
}

}  // namespace
