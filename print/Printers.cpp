#include "print/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/modMain.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/PrinterTarget.h"

namespace Printers {

namespace {

// Texts of the PDF file target: its name in the list, the save dialog's title and filter.
constexpr int kPdfTargetText = 7201;
constexpr int kPdfFilterText = 7202;

// A PDF page keeps the margins of a usual office printer, a sixth of an inch on every side: a
// report laid out on it fits any printer the file is printed on later, and its rules, which run
// across the printable area, stand as far from the left edge of the sheet as from the right.
constexpr double kPdfMarginPoints = 12;

std::optional<QStringList>& installedOverride() {
    static std::optional<QStringList> names;
    return names;
}

DocumentOpener& openerOverride() {
    static DocumentOpener opener;
    return opener;
}

// The chosen printer: an installed printer by its device name, or the PDF file target, which is
// held apart from its name because that name follows the interface language.
struct Current {
    QString name;  // empty until the first choice or query
    bool pdf = false;
};
Current& current() {
    static Current c;
    return c;
}

QStringList installed() {
    if (installedOverride()) return *installedOverride();
    return QPrinterInfo::availablePrinterNames();
}

QString systemDefault() {
    if (installedOverride()) return installedOverride()->isEmpty() ? QString() : installedOverride()->first();
    return QPrinterInfo::defaultPrinterName();
}

QPageLayout::Orientation toQt(int orientation) {
    return orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A document on a QPrinter. A PDF goes to a temporary file beside the chosen one and takes its name
// only when the document is complete, so an aborted print leaves no file and keeps an older one.
class PrinterDocument final : public PrintDocument {
public:
    PrinterDocument(const QString& deviceName, const QString& pdfFile, int orientation)
        : m_printer(QPrinter::HighResolution), m_pdfFile(pdfFile) {
        if (pdfFile.isEmpty()) {
            m_printer.setPrinterName(deviceName);
            if (!m_printer.isValid())
                throw std::runtime_error("the printer " + deviceName.toStdString() + " cannot be opened");
        } else {
            m_partFile = pdfFile + QStringLiteral(".part");
            m_printer.setOutputFormat(QPrinter::PdfFormat);
            m_printer.setOutputFileName(m_partFile);
            m_printer.setDocName(QFileInfo(pdfFile).completeBaseName());
            m_printer.setPageMargins(
                QMarginsF(kPdfMarginPoints, kPdfMarginPoints, kPdfMarginPoints, kPdfMarginPoints),
                QPageLayout::Point);
        }
        // A printer that cannot take the orientation prints in its own.
        m_printer.setPageOrientation(toQt(orientation));
        m_target = std::make_unique<platform::PrinterTarget>(&m_printer);
    }
    ~PrinterDocument() override {
        if (!m_done) Abort();
    }

    platform::DrawTarget& Target() override { return *m_target; }

    void Finish() override {
        m_target->endDoc();
        m_target.reset();
        m_done = true;
        if (m_pdfFile.isEmpty()) return;
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(m_partFile).toStdString(),
                                QFile::encodeName(m_pdfFile).toStdString(), error);
        if (error) {
            QFile::remove(m_partFile);
            throw std::runtime_error("the file " + m_pdfFile.toStdString() +
                                     " cannot be written: " + error.message());
        }
    }

    void Abort() override {
        m_done = true;
        if (m_pdfFile.isEmpty()) m_printer.abort();
        m_target.reset();
        if (!m_partFile.isEmpty()) QFile::remove(m_partFile);
    }

private:
    QPrinter m_printer;
    QString m_pdfFile;
    QString m_partFile;
    std::unique_ptr<platform::PrinterTarget> m_target;
    bool m_done = false;
};

std::unique_ptr<PrintDocument> openReal(const QString& deviceName, bool pdf, int orientation) {
    if (!pdf) return std::make_unique<PrinterDocument>(deviceName, QString(), orientation);
    int filter = 1;
    // The dialogs add the filter's ".pdf" to a name typed without an extension.
    const QString file = platform::dialogs().saveFileName(
        PdfTargetName(), modMain::LoadResText(kPdfFilterText), QString(), &filter);
    if (file.isEmpty()) return nullptr;
    return std::make_unique<PrinterDocument>(deviceName, QDir::cleanPath(file), orientation);
}

}  // namespace

QStringList DeviceNames() {
    QStringList names = installed();
    names << PdfTargetName();
    return names;
}

int Count() {
    return int(installed().size()) + 1;
}

QString PdfTargetName() {
    return modMain::LoadResText(kPdfTargetText);
}

bool IsPdfTarget(int position) {
    return position == Count() - 1;
}

QString CurrentDeviceName() {
    Current& c = current();
    if (!c.pdf && c.name.isEmpty()) {
        c.name = systemDefault();
        c.pdf = c.name.isEmpty();
    }
    return c.pdf ? PdfTargetName() : c.name;
}

int CurrentPosition() {
    CurrentDeviceName();
    // One query of the system's printers: each one asks the print system again.
    const QStringList names = installed();
    return current().pdf ? int(names.size()) : int(names.lastIndexOf(current().name));
}

void SetCurrent(int position) {
    const QStringList names = installed();
    if (position >= 0 && position < names.size())
        current() = Current{names.at(position), false};
    else if (position == names.size())
        current() = Current{QString(), true};
}

std::unique_ptr<PrintDocument> OpenDocument(int orientation) {
    const QString name = CurrentDeviceName();
    if (openerOverride()) return openerOverride()(name, orientation);
    return openReal(name, current().pdf, orientation);
}

void SetInstalledForTesting(std::optional<QStringList> names) {
    installedOverride() = std::move(names);
}

void SetOpenerForTesting(DocumentOpener opener) {
    openerOverride() = std::move(opener);
}

void ResetCurrentForTesting() {
    current() = Current{};
}

}  // namespace Printers
