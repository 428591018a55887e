// Pictures of the alarm-trend window in English and Japanese for a look by eye (run by hand under
// a display: QT_QPA_PLATFORM=xcb DISPLAY=... --gtest_also_run_disabled_tests). Saves PNGs to
// /tmp/drill/.
#include <QCoreApplication>
#include <QDir>

#include "tests/drilldown/DrillFixture.h"

namespace {

class DrillLookTest : public DrillFixture {};

void shoot(QWidget& w, const QString& name) {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QDir().mkpath("/tmp/drill");
    w.grab().save("/tmp/drill/" + name + ".png");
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

}  // namespace
