#pragma once
// The Data View over the view's test image with the real print form: what a person meets of a log on
// the screen (the page's words as it opens), in the file its export writes and on its printed page,
// read back with pdftotext.

#include "print/Printers.h"
#include "tests/print/PrintTestSupport.h"
#include "tests/view/ExportFiles.h"
#include "tests/view/PdfText.h"
#include "tests/view/ShownViewFixture.h"

class SeenEverywhereFixture : public ShownViewFixture {
protected:
    void SetUp() override {
        ShownViewFixture::SetUp();
        if (HasFatalFailure()) return;
        Printers::SetInstalledForTesting(QStringList{});
        Printers::ResetCurrentForTesting();
        // Without the fixture's print hook, so the real print form prints.
        control = std::make_unique<DataViewControl>(*page, baseHost());
    }
    void TearDown() override {
        Printers::SetInstalledForTesting(std::nullopt);
        Printers::ResetCurrentForTesting();
        ShownViewFixture::TearDown();
    }

    struct Seen {
        QStringList prompts;
        QString exported;
        QString printed;
    };
    // Opens the n-th log of a kind, exports it (the first file type) and prints it to name.csv and
    // name.pdf in the test folder.
    Seen view(int types, int n, const QString& name) {
        Seen seen;
        dialogs.prompts.clear();
        open(types, n);
        seen.prompts = dialogs.prompts;
        const QString csv = root + "/" + name + ".csv";
        dialogs.fileAnswers.push_back(csv);
        dialogs.filterAnswers.push_back(1);
        page->cmdBrowse[2]->click();
        seen.exported = QString::fromUtf8(exportfiles::fileBytes(csv));
        const QString pdf = root + "/" + name + ".pdf";
        dialogs.fileAnswers.push_back(pdf);
        printtest::answerChooser([](frmSetPrinter& c) { c.cmdOk->click(); });
        page->cmdBrowse[0]->click();
        seen.printed = pdfText(pdf);
        return seen;
    }
};
