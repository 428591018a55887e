// The Set page, the Last Calibration page and the Detail Settings dialog as a user meets them, in
// English and Japanese: their controls reach the accessibility layer by their captions and the
// grids' cells by their texts; a disabled test saves them as pictures for a look by eye (run
// under a display with --gtest_also_run_disabled_tests; files in $ZD4410_SHOTS, default /tmp/set).
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "device/progress/BusyAnimation.h"
#include "device/progress/frmUpload.h"
#include "platform/CodePage.h"
#include "settings/LastCalibrationPage.h"
#include "settings/frmFsDialog.h"
#include "tests/settings/SetFixture.h"

namespace {

class PagesLookTest : public SetFixture, public ::testing::WithParamInterface<platform::UiLanguage> {
protected:
    void SetUp() override {
        SetFixture::SetUp();
        platform::setUiLanguage(GetParam());
        if (GetParam() == platform::UiLanguage::Japanese) {
            // The instrument's texts in its code page; its station ID is none of its names.
            auto text = [](const char* utf8) {
                return platform::encode(QString::fromUtf8(utf8), platform::CodePage::Cp932)
                    .leftJustified(16, ' ');
            };
            sim.setStationId(text("東京第一"));
            sim.setValue("XZ", text("山田"));
            sim.setStation(0, text("大阪北"));
            sim.setStation(1, text("名古屋駅前"));
            sim.setStation(2, text("ｶﾅ-1"));
        }
        ASSERT_TRUE(readInstrument());
    }
    QString language() const { return GetParam() == platform::UiLanguage::English ? "en" : "ja"; }
    // Saves w as <folder>/<what><suffix>-<language>.png; the folder is $ZD4410_SHOTS or /tmp/set.
    void shoot(QWidget& w, const QString& what, const QString& suffix = QString()) {
        const QString folder = qEnvironmentVariable("ZD4410_SHOTS", QStringLiteral("/tmp/set"));
        QDir().mkpath(folder);
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        const QString file = QStringLiteral("%1/%2%3-%4.png").arg(folder, what, suffix, language());
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    }
    void shootStart(QWidget& w, const QString& what) { shoot(w, what, QStringLiteral("-840")); }
    static QString accessibleName(QObject* o) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
        return a ? a->text(QAccessible::Name) : QString();
    }
};

TEST_P(PagesLookTest, ControlsReachTheAccessibilityLayer) {
    window->resize(1200, 850);
    window->show();
    window->cmdInst_Click(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(accessibleName(set().cmdOption[0]), modMain::LoadResText(5214));
    EXPECT_EQ(accessibleName(set().cmdOptionDisp[5]), modMain::LoadResText(5226));
    EXPECT_FALSE(accessibleName(set().cmdOptionDisp[0]).isEmpty());  // the font's name and size
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid());
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleInterface* cell = table->tableInterface()->cellAt(2, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), grid().textMatrix(2, 1));

    window->cmdInst_Click(3);
    QCoreApplication::processEvents();
    LastCalibrationPage& last = *window->lastCalibrationPage();
    EXPECT_EQ(accessibleName(last.optHistory[1]), modMain::LoadResText(5252));
    EXPECT_EQ(accessibleName(last.cmdLastCal), modMain::LoadResText(5161));

    frmFsDialog d(window.get());
    d.setInstrument(&ins());
    d.show();
    EXPECT_EQ(accessibleName(d.cmdOK), modMain::LoadResText(7010));
    QAccessibleInterface* stations = QAccessible::queryAccessibleInterface(d.vfgStation);
    ASSERT_TRUE(stations && stations->tableInterface());
    EXPECT_EQ(stations->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), ins().StationList(0));
}

TEST_P(PagesLookTest, DISABLED_SavesThePagesForALook) {
    window->resize(1200, 850);
    window->show();
    window->cmdInst_Click(4);
    ins().setWarning(0, 60);  // out of order: red marks
    window->ShowSetPage();
    setControl().tmrInter_Timer();
    shoot(*window, "set");
    set().cmbStation->showPopup();
    shoot(*set().cmbStation->view()->window(), "set-stations");
    set().cmbStation->hidePopup();
    ins().setWarning(0, 10);
    window->ShowSetPage();

    window->cmdInst_Click(3);
    LastCalibrationPage& last = *window->lastCalibrationPage();
    for (int view : {1, 2}) {
        last.optHistory[size_t(view)]->setChecked(true);
        shoot(*window, QStringLiteral("last-calibration-%1").arg(view));
    }

    frmFsDialog d(window.get());
    d.setInstrument(&ins());
    d.show();
    d.vfgStation->setTextMatrix(1, 1, QStringLiteral("BAD.NAME"));
    d.vfgStation_AfterEdit(1, 1);
    shoot(d, "detail-settings");

    // A station file with names the instrument cannot take: imported into their cells, red.
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("Station.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "1,ABCDEFGHIJKLMNOPQ\r\n2,AB\x07"
        "CD\r\n3,GOOD-3\r\n");
    file.close();
    dialogs.fileAnswers.push_back(path);
    d.cmdStationImport->click();
    shoot(d, "detail-settings-imported");
}

// The same at the size a first start gives on a small screen: the Instrument Information and Last
// Calibration pages, Detail Settings and the progress window.
TEST_P(PagesLookTest, DISABLED_SavesTheStartSizeForALook) {
    window->resize(840, 600);
    window->show();
    window->cmdInst_Click(1);
    shootStart(*window, "instrument-information");
    window->cmdInst_Click(3);
    LastCalibrationPage& last = *window->lastCalibrationPage();
    for (int view : {1, 2}) {
        last.optHistory[size_t(view)]->setChecked(true);
        shootStart(*window, QStringLiteral("last-calibration-%1").arg(view));
    }
    {
        frmFsDialog d(window.get());
        d.setInstrument(&ins());
        d.show();
        shootStart(d, "detail-settings");
    }
    modMain::RunState = 5;
    frmUpload& upload = window->downloadControl()->Upload();
    upload.Show();
    for (int i = 0; i < BusyAnimation::kFrames / 2; ++i) upload.amnUpload->advance();  // top of the arc
    shootStart(upload, "progress");
    upload.Unload();
    modMain::RunState = 0;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, PagesLookTest,
                         ::testing::Values(platform::UiLanguage::English, platform::UiLanguage::Japanese),
                         [](const auto& info) {
                             return info.param == platform::UiLanguage::English ? std::string("English")
                                                                                : std::string("Japanese");
                         });

}  // namespace
