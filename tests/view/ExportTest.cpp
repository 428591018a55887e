// The Data View's "Export": the exact text of every log kind, comma- and tab-separated, with and
// without unit columns, saved through the real command into a real file; the old file kept whole
// when the write fails; the proposed name and the file types offered.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include "records/LogType.h"
#include "tests/view/ExportFiles.h"
#include "tests/view/SaveDialogs.h"
#include "tests/view/ViewFixture.h"
#include "tests/view/ViewImage.h"

namespace {

// The expected texts lie in this folder's data/.
QByteArray expected(const char* name, bool tabs) {
    return exportfiles::expectedIn(QDir(QStringLiteral(ZD_TEST_DIR)), name, tabs);
}
using exportfiles::fileBytes;

void pressKey(QWidget& w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
}

class ExportTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        image.image() = viewimage::image();
        import();
    }
    QString target(const char* name = "out.csv") const { return root + "/" + QLatin1String(name); }
};

struct Case {
    int types;
    int n;  // the n-th log of the kind
    int entry;
    const char* file;
    bool tabs;
};

TEST_F(ExportTest, EveryKindWritesTheTextOfItsLogThroughTheSaveCommand) {
    const Case cases[] = {
        {records::kTypeInterval, 0, 1, "interval.csv", false},
        {records::kTypeInterval, 0, 2, "interval.csv", true},
        {records::kTypeInterval, 0, 3, "interval.csv", false},
        {records::kTypeInterval, 0, 4, "interval_lel.csv", false},
        {records::kTypeInterval, 0, 5, "interval_units.csv", false},
        {records::kTypeBarHole, 0, 1, "barhole.csv", false},
        {records::kTypeBarHole, 0, 2, "barhole.csv", true},
        {records::kTypeAlarmTrend, 2, 1, "alarm.csv", false},
        {records::kTypeAlarmTrend, 2, 2, "alarm.csv", true},
        {records::kTypeAlarmTrend, 2, 5, "alarm_units.csv", false},
        {records::kTypeHistory, 0, 1, "history.csv", false},
        {records::kTypeHistory, 0, 2, "history.csv", true},
        {records::kTypeBump, 0, 1, "bump.csv", false},
        {records::kTypeBump, 0, 2, "bump.csv", true},
        {records::kTypeAlarmEvents, 0, 1, "alarm_events.csv", false},
        {records::kTypeAlarmEvents, 0, 2, "alarm_events.csv", true},
        {records::kTypeTroubleEvents, 0, 1, "trouble_events.csv", false},
        {records::kTypePowerEvents, 0, 1, "power_events.csv", false},
        {records::kTypeSnapShot, 0, 1, "snapshot.csv", false},
        {records::kTypeSnapShot, 0, 2, "snapshot.csv", true},
    };
    SaveDialogs save;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.types << " entry " << c.entry << " " << c.file);
        open(c.types, c.n);
        const QString path = target();
        QFile::remove(path);
        save.path = path;
        save.entry = c.entry;
        control->cmdBrowse_Click(2);
        EXPECT_EQ(fileBytes(path), expected(c.file, c.tabs));
        EXPECT_EQ(lastExportPath, path);
        EXPECT_EQ(modMain::RunState, 0);
    }
    EXPECT_EQ(progressShown, progressHidden);
    EXPECT_EQ(runStateWhileProgress, 8);
    EXPECT_FALSE(pageEnabledWhileProgress) << "no second export or reload while one writes";
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(ExportTest, TheLogSelectedIsExportedThoughAnotherAgreesInTheLow32BitsOfItsNumber) {
    numberAsTwins();
    using namespace lognumbers::twins;
    const struct {
        int types;
        qint64 seqNo;
        const char* file;
    } cases[] = {{records::kTypeInterval, kInterval, "interval.csv"},
                 {records::kTypeAlarmTrend, kShortAlarm, "alarm.csv"},
                 {records::kTypeAlarmEvents, kEvents, "alarm_events.csv"}};
    SaveDialogs save;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        kind = c.types;
        seqNo = c.seqNo;
        control->cmdDetail_Click();
        save.path = target();
        QFile::remove(save.path);
        control->cmdBrowse_Click(2);
        EXPECT_EQ(fileBytes(save.path), expected(c.file, false));
    }
}

TEST_F(ExportTest, TheTextKeepsItsPointAndDateFormWhateverTheLocale) {
    SaveDialogs save;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open(records::kTypeInterval);
    save.path = target();
    control->cmdBrowse_Click(2);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(fileBytes(save.path), expected("interval.csv", false));
}

TEST_F(ExportTest, AWriteThatFailsHalfwayLeavesTheOldFileAndTheStateAsTheyWere) {
    SaveDialogs save;
    open(records::kTypeInterval);
    const QString path = target();
    const QByteArray old = "an earlier export\r\nthat must survive\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    save.path = path;
    save.answer = platform::vbYes;  // overwrite
    ExportText::Writer::FailAfterBytesForTesting = 300;
    control->cmdBrowse_Click(2);
    ExportText::Writer::FailAfterBytesForTesting = -1;

    EXPECT_EQ(fileBytes(path), old);
    QStringList files = QDir(root).entryList(QDir::Files);
    files.sort();
    // The database's journal stays, cut to nothing by its last commit.
    EXPECT_EQ(files.join(' ').toStdString(), "ZD4410.DAT ZD4410.db ZD4410.db-journal out.csv")
        << "no temporary file is left behind";
    EXPECT_TRUE(lastExportPath.isEmpty());
    EXPECT_EQ(modMain::RunState, 0);
    EXPECT_EQ(progressShown, 1);
    EXPECT_EQ(progressHidden, 1);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(control->Exporting());
    ASSERT_EQ(save.prompts.size(), 2);
    EXPECT_EQ(save.prompts[0], modMain::LoadResText(5307));
    EXPECT_EQ(save.prompts[1], modMain::LoadResText(5356));

    // The same export without the fault replaces the file whole.
    control->cmdBrowse_Click(2);
    EXPECT_EQ(fileBytes(path), expected("interval.csv", false));
}

TEST_F(ExportTest, NoToTheOverwriteQuestionAndCancelChangeNothing) {
    SaveDialogs save;
    open(records::kTypeSnapShot);
    const QString path = target();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    save.path = path;
    save.answer = platform::vbNo;
    control->cmdBrowse_Click(2);
    EXPECT_EQ(fileBytes(path), "keep");
    EXPECT_TRUE(lastExportPath.isEmpty());
    EXPECT_EQ(progressShown, 0);

    save.path.clear();  // Cancel
    control->cmdBrowse_Click(2);
    EXPECT_EQ(fileBytes(path), "keep");
    EXPECT_EQ(save.prompts.size(), 1);
}

// The real save dialog, driven as a user drives it: the name of an existing file typed and saved.
// Before the file is replaced the program asks its own question, and no other.
TEST_F(ExportTest, SavingOverAFileInTheRealDialogAsksOnlyTheProgramsQuestion) {
    open(records::kTypeSnapShot);
    const QString path = target();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    QStringList questions;
    int strays = 0;
    QTimer user;
    // A click runs after the tick: a dialog it opens must not hold the timer inside the tick.
    const auto click = [](QAbstractButton* button) {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    };
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (!questions.contains(box->text())) questions << box->text();
            click(box->button(QMessageBox::Yes));
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            click(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save));
        } else if (modal && ++strays > 100) {
            modal->close();  // not a dialog of this road: the test fails below instead of hanging
        }
    });
    user.start(20);
    platform::setDialogs(nullptr);  // Qt's dialogs, not the fixture's script
    control->cmdBrowse_Click(2);
    platform::setDialogs(&dialogs);
    user.stop();
    EXPECT_EQ(questions, QStringList{modMain::LoadResText(5307)});
    EXPECT_TRUE(fileBytes(path).startsWith("ZD-4410 Data Sample (")) << "replaced by the export";
    EXPECT_EQ(strays, 0);
}

// A name typed without an extension into the real dialog, "Comma csv" chosen: the file is saved
// with ".csv", as the PDF target's file gets ".pdf".
TEST_F(ExportTest, ANameTypedWithoutAnExtensionGetsTheChosenTypes) {
    open(records::kTypeSnapShot);
    const QString typed = target("typed");
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
        QMetaObject::invokeMethod(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save),
                                  &QAbstractButton::click, Qt::QueuedConnection);
    });
    user.start(20);
    platform::setDialogs(nullptr);  // Qt's dialogs, not the fixture's script
    control->cmdBrowse_Click(2);
    platform::setDialogs(&dialogs);
    user.stop();
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_TRUE(fileBytes(typed + ".csv").startsWith("ZD-4410 Data Sample ("));
    EXPECT_EQ(lastExportPath, typed + ".csv");
}

// The real dialog: a file type picked from its list leaves the proposed name's extension as it is
// (the entry chooses the text, not the name), whichever entry, and the file is saved under that name.
TEST_F(ExportTest, PickingAFileTypeKeepsTheProposedNamesExtension) {
    open(records::kTypeSnapShot);
    QStringList namesSeen;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !namesSeen.isEmpty()) return;
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        namesSeen << name->text();
        // Down to "Text Comma (*.txt)", back up to "Tab csv", and the same entry again.
        for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
            pressKey(*types, key);
            namesSeen << QString::number(types->currentIndex()) + ":" + name->text();
        }
        name->setText(QStringLiteral("typed.dat"));
        pressKey(*types, Qt::Key_Down);
        namesSeen << QString::number(types->currentIndex()) + ":" + name->text();
        name->setText(QStringLiteral("Sample.csv"));
        QMetaObject::invokeMethod(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save),
                                  &QAbstractButton::click, Qt::QueuedConnection);
    });
    user.start(20);
    platform::setDialogs(nullptr);  // Qt's dialogs, not the fixture's script
    control->cmdBrowse_Click(2);
    platform::setDialogs(&dialogs);
    user.stop();
    EXPECT_EQ(namesSeen,
              (QStringList{"Sample.csv", "1:Sample.csv", "2:Sample.csv", "1:Sample.csv", "2:typed.dat"}));
    EXPECT_TRUE(fileBytes(target("Sample.csv")).startsWith("ZD-4410 Data Sample ("));
    EXPECT_FALSE(QFileInfo::exists(target("Sample.txt")));
    EXPECT_EQ(lastExportPath, target("Sample.csv"));
}

// Not run by default: the real save dialog with "Text Comma (*.txt)" picked, and the message of a
// read-only file, in English and Japanese, as PNG files of the screen in /tmp/export (run on a
// display with a window manager).
TEST_F(ExportTest, DISABLED_TypeChoiceAndReadOnlyForTheEye) {
    QDir().mkpath("/tmp/export");
    const QString path = target("locked.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        const QString lang = language == platform::UiLanguage::English ? "en" : "ja";
        open(records::kTypeSnapShot);
        int shot = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isActiveWindow()) return;
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && shot == 0) {
                pressKey(*dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")), Qt::Key_Down);
                pressKey(*dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")), Qt::Key_Down);
                QApplication::processEvents();
                QGuiApplication::primaryScreen()->grabWindow(0).save("/tmp/export/type-" + lang + ".png");
                ++shot;
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
                QMetaObject::invokeMethod(
                    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save),
                    &QAbstractButton::click, Qt::QueuedConnection);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && shot == 1) {
                QGuiApplication::primaryScreen()->grabWindow(0).save("/tmp/export/readonly-" + lang + ".png");
                ++shot;
                box->accept();
            }
        });
        user.start(300);
        platform::setDialogs(nullptr);
        control->cmdBrowse_Click(2);
        platform::setDialogs(&dialogs);
        user.stop();
    }
    platform::setUiLanguage(platform::UiLanguage::English);
}

// A file the person made read-only is not replaced: told by its name before any question, as a PDF
// print tells it, and nothing else changes.
TEST_F(ExportTest, AReadOnlyFileIsToldByNameAndKept) {
    SaveDialogs save;
    open(records::kTypeSnapShot);
    const QString path = target();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    save.path = path;
    control->cmdBrowse_Click(2);
    EXPECT_EQ(fileBytes(path), "keep");
    EXPECT_TRUE(lastExportPath.isEmpty());
    ASSERT_EQ(save.prompts.size(), 1);
    EXPECT_EQ(save.prompts[0],
              modMain::LoadResText(5932, path, QString::fromLocal8Bit(std::strerror(EACCES))));
    EXPECT_EQ(QDir(root).entryList({"out.csv*"}, QDir::Files | QDir::Hidden), QStringList{"out.csv"});
}

TEST_F(ExportTest, TheDialogProposesTheLastPathAndOffersTheFileTypesOfTheLogAndView) {
    SaveDialogs save;
    save.path.clear();
    open(records::kTypeSnapShot);
    control->cmdBrowse_Click(2);
    EXPECT_EQ(save.initial, root + "/Sample.csv");
    EXPECT_EQ(save.filter, modMain::LoadResText(5701));
    EXPECT_EQ(save.openedOn, 1);

    lastExportPath = "/logs/a.CSV";
    control->cmdBrowse_Click(2);
    EXPECT_EQ(save.initial, "/logs/a.CSV");
    lastExportPath = "/logs/a.txt";
    control->cmdBrowse_Click(2);
    EXPECT_EQ(save.initial, "/logs/a.csv");

    open(records::kTypeInterval);  // first gas column headed in %LEL
    control->cmdBrowse_Click(2);
    EXPECT_EQ(save.filter, modMain::LoadResText(5703));
    open(records::kTypeAlarmTrend, 2);
    control->cmdBrowse_Click(2);
    EXPECT_EQ(save.filter, modMain::LoadResText(5703));
    open(records::kTypeBarHole);
    control->cmdBrowse_Click(2);
    EXPECT_EQ(save.filter, modMain::LoadResText(5701));
}

TEST_F(ExportTest, AnAlarmTrendAtFullScaleWritesTheFifthGasAsIndicatedOrConvertedToLel) {
    open(records::kTypeAlarmTrend, 0);
    auto row = [&](ExportText::Variant v, int n) {
        const QStringList lines = control->MakeExportText(',', v, nullptr).split("\r\n");
        return lines.value(13 + n);  // the column heads are line 14
    };
    EXPECT_EQ(row({}, 401), "401,2024/06/23 10:07:20,2.0 vol%,20.9 vol%");
    EXPECT_EQ(row({true, false}, 401), "401,2024/06/23 10:07:20,2.0, vol%,20.9, vol%");
    EXPECT_EQ(row({true, true}, 401), "401,2024/06/23 10:07:20,80, %LEL,20.9, vol%");
    EXPECT_EQ(row({true, true}, 402), "402,2024/06/23 10:07:30,100, %LEL,20.9, vol%");
}

TEST_F(ExportTest, TheGraphViewSavesThePictureAsABitmapAndLeavesTheRunStateAlone) {
    SaveDialogs save;
    open(records::kTypeInterval);
    page->optBrowse[1]->setChecked(true);
    save.path = target("graph.bmp");
    control->cmdBrowse_Click(2);
    EXPECT_EQ(save.initial, root + "/Sample.bmp");
    EXPECT_EQ(save.filter, modMain::LoadResText(5712));
    const QByteArray bmp = fileBytes(save.path);
    EXPECT_TRUE(bmp.startsWith("BM")) << "a Windows bitmap";
    EXPECT_GT(bmp.size(), 1000);
    EXPECT_EQ(lastExportPath, save.path);
    EXPECT_EQ(progressShown, 0);
    // The next text export proposes the same name as a .csv.
    page->optBrowse[0]->setChecked(true);
    save.path.clear();
    control->cmdBrowse_Click(2);
    EXPECT_EQ(save.initial, root + "/graph.csv");
}

}  // namespace
