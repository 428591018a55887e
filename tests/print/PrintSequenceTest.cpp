// The print sequence around the printer chooser: which printer prints, in which orientation, what
// Cancel and the close box do, the PDF target when no printer is installed, and a failure in the
// middle of a page. The chooser is the real window, answered through its own buttons.
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "core/modMain.h"
#include "platform/UiLanguage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "print/frmPrint.h"
#include "records/LogType.h"
#include "tests/print/PrintTestSupport.h"

namespace {

using printtest::ChooserSeen;
using printtest::RecordingPrinters;

void pressKey(QWidget& w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
}

class PrintSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setUiLanguage(platform::UiLanguage::English);
        frmSetPrinter::setSelNo(0);
        // The Last Calibration page's list: heads and two instruments.
        grid.setCols(10);
        grid.setRows(3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 10; ++c) grid.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        form.setHistoryGrid(&grid);
        form.setDataType(records::kTypeLastCalibration);
    }
    void TearDown() override { platform::setUiLanguage(platform::UiLanguage::System); }

    platform::ScriptedDialogs dialogs;
    platform::FlexGrid grid;
    frmPrint form;
};

TEST_F(PrintSequenceTest, TheChosenPrinterPrintsAndThePreviousOneIsCurrentAgain) {
    RecordingPrinters printers({"Office", "Lab", "Plant"});
    Printers::SetCurrent(1);
    ChooserSeen seen;
    printtest::choose(2, &seen);

    EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Printed);

    EXPECT_EQ(seen.title, "Printer List");
    EXPECT_EQ(seen.entries, QStringList({"Office", "Lab", "Plant", "PDF file"}));
    EXPECT_EQ(seen.selected, 1);
    ASSERT_EQ(printers.documents.size(), 1u);
    EXPECT_EQ(printers.documents[0]->deviceName, "Plant");
    EXPECT_TRUE(printers.documents[0]->finished);
    EXPECT_EQ(Printers::CurrentDeviceName(), "Lab");
    EXPECT_EQ(frmSetPrinter::SelNo(), 2);
    EXPECT_TRUE(dialogs.prompts.isEmpty());
}

TEST_F(PrintSequenceTest, CancelAndTheCloseBoxPrintNothingAndSayNothing) {
    const std::vector<std::pair<const char*, std::function<void(frmSetPrinter&)>>> answers = {
        {"Cancel", [](frmSetPrinter& c) { c.cmdCan->click(); }},
        {"Esc", [](frmSetPrinter& c) { pressKey(c, Qt::Key_Escape); }},
        // The close box after an earlier "OK": no choice is made, whatever SelNo held.
        {"close box", [](frmSetPrinter& c) { c.close(); }},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        RecordingPrinters printers({"Office", "Lab"});
        frmSetPrinter::setSelNo(0);
        ChooserSeen seen;
        printtest::answerChooser(answer, &seen);
        EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Cancelled);
        EXPECT_TRUE(seen.shown);
        EXPECT_TRUE(printers.documents.empty());
        EXPECT_EQ(frmSetPrinter::SelNo(), -1);
        EXPECT_EQ(Printers::CurrentDeviceName(), "Office");
        EXPECT_TRUE(dialogs.prompts.isEmpty());
    }
}

TEST_F(PrintSequenceTest, WithNoPrinterInstalledThePdfTargetIsListedAndChosen) {
    RecordingPrinters printers({});
    ChooserSeen seen;
    printtest::answerChooser([](frmSetPrinter& c) { pressKey(c, Qt::Key_Return); }, &seen);

    EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Printed);
    EXPECT_EQ(seen.entries, QStringList({"PDF file"}));
    EXPECT_EQ(seen.selected, 0);
    ASSERT_EQ(printers.documents.size(), 1u);
    EXPECT_EQ(printers.documents[0]->deviceName, "PDF file");
    EXPECT_EQ(form.SavedPrinterIndex, 0);
}

TEST_F(PrintSequenceTest, OkWithoutASelectionPrintsNothing) {
    RecordingPrinters printers({"Office"});
    printtest::answerChooser([](frmSetPrinter& c) {
        c.cmbList->setCurrentIndex(-1);
        c.cmdOk->click();
    });
    EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Cancelled);
    EXPECT_TRUE(printers.documents.empty());
}

// A printer removed while the chooser is open: the one chosen prints if it is still there, whatever
// moved in the list; one that is gone is told by its name, and nothing is printed (no other printer,
// no PDF file dialog in its place).
TEST_F(PrintSequenceTest, APrinterRemovedWhileTheChooserIsOpenIsToldNeverReplaced) {
    struct Case {
        const char* removed;
        int chosen;
        const char* printsOn;  // nullptr: told gone
    };
    const Case cases[] = {
        {"Plant", 2, nullptr},  // the last printer: the PDF target would stand at its place
        {"Lab", 1, nullptr},    // the middle one: another printer would
        {"Office", 2, "Plant"},
        {"Office", 3, "PDF file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.removed) + " removed, entry " + std::to_string(c.chosen) + " chosen");
        RecordingPrinters printers({"Office", "Lab", "Plant"});
        dialogs.prompts.clear();
        printtest::answerChooser([&](frmSetPrinter& chooser) {
            chooser.cmbList->setCurrentIndex(c.chosen);
            QStringList left = {"Office", "Lab", "Plant"};
            left.removeOne(QString::fromLatin1(c.removed));
            Printers::SetInstalledForTesting(left);
            chooser.cmdOk->click();
        });
        const frmPrint::Outcome outcome = form.GoPrinter();
        if (c.printsOn) {
            EXPECT_EQ(outcome, frmPrint::Outcome::Printed);
            ASSERT_EQ(printers.documents.size(), 1u);
            EXPECT_EQ(printers.documents[0]->deviceName, c.printsOn);
            EXPECT_TRUE(dialogs.prompts.isEmpty());
        } else {
            EXPECT_EQ(outcome, frmPrint::Outcome::Failed);
            EXPECT_TRUE(printers.documents.empty());
            ASSERT_EQ(dialogs.prompts.size(), 1);
            EXPECT_EQ(dialogs.prompts[0], QStringLiteral("The printer %1 is no longer installed. Nothing was "
                                                         "printed; choose another printer and print again.")
                                              .arg(c.removed));
            EXPECT_EQ(dialogs.titles[0], "Print");
            EXPECT_EQ(Printers::CurrentDeviceName(), "Office");
        }
    }
}

TEST_F(PrintSequenceTest, TheLatestCalibrationListIsLandscapeAndEveryOtherKindPortrait) {
    struct Case {
        qint32 kind;
        qint16 printType;
        int orientation;
        QString kindName;
    };
    // A latest-calibration list after a graph print still prints the list; an unknown kind prints its
    // (empty) list page with no kind name.
    const Case cases[] = {{records::kTypeLastCalibration, -1, Printers::kLandscape, "  (Last Calibration)"},
                          {records::kTypeLastCalibration, 0, Printers::kLandscape, "  (Last Calibration)"},
                          {12, -1, Printers::kPortrait, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordingPrinters printers({"Office"});
        form.setDataType(c.kind);
        form.setPrintType(c.printType);
        printtest::choose(0);
        ASSERT_EQ(form.GoPrinter(), frmPrint::Outcome::Printed);
        ASSERT_EQ(printers.documents.size(), 1u);
        const printtest::RecordedDocument& d = *printers.documents[0];
        EXPECT_EQ(d.orientation, c.orientation);
        const QStringList texts = d.target->texts();
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[0], "ZD-4410 Data Logger");
        EXPECT_EQ(texts.contains(c.kindName), !c.kindName.isEmpty());
        EXPECT_EQ(texts.contains("r1c9"), c.kind == records::kTypeLastCalibration);
        EXPECT_EQ(d.target->calls.back().kind, platform::DrawCall::EndDoc);
    }
}

TEST_F(PrintSequenceTest, AFailureInsideAPageAbortsTheDocumentNamesItAndRestoresThePrinter) {
    RecordingPrinters printers({"Office", "Lab"});
    Printers::SetCurrent(0);
    grid.setCols(6);  // a list the layout cannot read: its columns 8 and 9 are missing
    printtest::choose(1);

    EXPECT_EQ(form.GoPrinter(), frmPrint::Outcome::Failed);

    ASSERT_EQ(printers.documents.size(), 1u);
    const printtest::RecordedDocument& d = *printers.documents[0];
    EXPECT_EQ(d.deviceName, "Lab");
    EXPECT_TRUE(d.aborted);
    EXPECT_FALSE(d.finished);
    EXPECT_TRUE(d.target->texts().contains("ZD-4410 Data Logger"));  // the page was under way
    ASSERT_EQ(dialogs.prompts.size(), 1);
    EXPECT_TRUE(dialogs.prompts[0].startsWith("The print was stopped and nothing was printed."));
    EXPECT_TRUE(dialogs.prompts[0].contains("too few columns"));
    EXPECT_EQ(dialogs.titles[0], "Print");
    EXPECT_EQ(Printers::CurrentDeviceName(), "Office");
}

// Not run by default: the chooser in English and Japanese as PNG files in /tmp/print.
TEST_F(PrintSequenceTest, DISABLED_ChooserForTheEye) {
    QDir().mkpath("/tmp/print");
    RecordingPrinters printers({"Office LaserJet", "Lab"});
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        frmSetPrinter chooser;
        chooser.show();
        chooser.grab().save(QString("/tmp/print/chooser-%1.png")
                                .arg(language == platform::UiLanguage::English ? "en" : "ja"));
        chooser.cmbList->showPopup();
        QApplication::processEvents();
    }
}

// Not run by default: the message of a printer gone, in the real message box, in English and
// Japanese, as PNG files of the screen in /tmp/print (run on a display with a window manager).
TEST_F(PrintSequenceTest, DISABLED_PrinterGoneForTheEye) {
    QDir().mkpath("/tmp/print");
    for (const auto language : {platform::UiLanguage::English, platform::UiLanguage::Japanese}) {
        platform::setUiLanguage(language);
        const QString lang = language == platform::UiLanguage::English ? "en" : "ja";
        RecordingPrinters printers({"Office LaserJet", "Lab"});
        printtest::answerChooser([](frmSetPrinter& chooser) {
            chooser.cmbList->setCurrentIndex(1);
            Printers::SetInstalledForTesting(QStringList{"Office LaserJet"});
            chooser.cmdOk->click();
        });
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow()) return;
            look.stop();
            QGuiApplication::primaryScreen()->grabWindow(0).save("/tmp/print/gone-" + lang + ".png");
            box->accept();
        });
        look.start(300);
        platform::setDialogs(nullptr);
        form.GoPrinter();
        platform::setDialogs(&dialogs);
    }
}

}  // namespace
