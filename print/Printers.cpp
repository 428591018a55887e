#include "print/Printers.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "core/modMain.h"
#include "platform/FileHandle.h"
#include "platform/OutputFile.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/PrinterTarget.h"

namespace Printers {

namespace {

// Texts of the PDF file target: its name in the list, the save dialog's title and filter.
constexpr int kPdfTargetText = 7201;
constexpr int kPdfFilterText = 7202;
// A PDF that could not be written whole: ~1 the file, ~2 the cause.
constexpr int kPdfNotWrittenText = 5932;
// A PDF under its name whose folder could not be synced: ~1 the file, ~2 the cause.
constexpr int kPdfNotSyncedText = 5933;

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

// A document on an installed printer.
class PrinterDocument final : public PrintDocument {
public:
    PrinterDocument(const QString& deviceName, int orientation) : m_printer(QPrinter::HighResolution) {
        m_printer.setPrinterName(deviceName);
        if (!m_printer.isValid())
            throw std::runtime_error("the printer " + deviceName.toStdString() + " cannot be opened");
        // A printer that cannot take the orientation prints in its own.
        m_printer.setPageOrientation(toQt(orientation));
        m_target = std::make_unique<platform::PrinterTarget>(&m_printer);
    }
    ~PrinterDocument() override {
        if (!m_done) Abort();
    }

    platform::DrawTarget& Target() override { return *m_target; }

    void Finish() override {
        m_done = true;
        m_target->endDoc();
        m_target.reset();
    }

    void Abort() override {
        m_done = true;
        m_printer.abort();
        m_target.reset();
    }

private:
    QPrinter m_printer;
    std::unique_ptr<platform::PrinterTarget> m_target;
    bool m_done = false;
};

// A PDF file goes to a new file made beside the chosen one (never a file or link already there) and
// takes its name only when the document is whole on the disk (the painter ended, every write taken,
// the file ends as a PDF ends, synced), so a failed print leaves no file under that name and keeps an
// older one. The PDF engine reports none of its failed writes: it writes into a device that keeps the
// first failure's cause. A failure names the chosen file.
class PdfDocument final : public PrintDocument {
public:
    PdfDocument(const QString& pdfFile, int orientation) : m_pdfFile(pdfFile), m_writer(&m_file) {
        if (const int error = m_file.create(pdfFile)) fail(error);
        // The page a PDF printer gives, at its resolution.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        m_writer.setResolution(printer.resolution());
        m_writer.setPageLayout(printer.pageLayout());
        m_writer.setTitle(QFileInfo(pdfFile).completeBaseName());
        m_writer.setPageMargins(
            QMarginsF(kPdfMarginPoints, kPdfMarginPoints, kPdfMarginPoints, kPdfMarginPoints),
            QPageLayout::Point);
        m_writer.setPageOrientation(toQt(orientation));
        m_target = std::make_unique<platform::PrinterTarget>(&m_writer);
    }
    ~PdfDocument() override {
        if (!m_done) Abort();
    }

    platform::DrawTarget& Target() override { return *m_target; }

    void Finish() override {
        m_done = true;
        m_target->endDoc();
        const bool ended = m_target->endedWhole();
        m_target.reset();
        if (m_file.failure()) discard(m_file.failure());
        if (!ended || !endsAsAPdf()) discard(EIO);
        if (!m_file.commit()) {
            const platform::WriteFailure& failure = m_file.commitFailure();
            // Past the rename the new file is in place, its folder not surely on the disk.
            if (failure.step == platform::WriteStep::SyncFolder)
                throw NotSurelyOnDisk(
                    modMain::LoadResText(kPdfNotSyncedText, m_pdfFile, platform::errnoText(failure.error))
                        .toStdString());
            fail(failure.error);
        }
    }

    void Abort() override {
        m_done = true;
        m_target.reset();
        m_file.discard();
    }

private:
    [[noreturn]] void fail(int error) const {
        throw std::runtime_error(
            modMain::LoadResText(kPdfNotWrittenText, m_pdfFile, platform::errnoText(error)).toStdString());
    }
    [[noreturn]] void discard(int error) {
        m_file.discard();
        fail(error);
    }

    // Every byte the engine wrote is in the file, and its cross-reference table stands where the
    // end of the file says: a PDF cut short, or with a write lost on the way, does not end so.
    bool endsAsAPdf() {
        const qint64 size = m_file.written();
        if (m_file.fileSize() != size) return false;
        const qint64 tailSize = std::min<qint64>(size, 64);
        QByteArray tail(tailSize, '\0');
        if (!m_file.readBack(size - tailSize, tail.data(), tailSize)) return false;
        tail = tail.trimmed();
        if (!tail.endsWith("%%EOF")) return false;
        const qsizetype at = tail.lastIndexOf("startxref");
        if (at < 0) return false;
        bool number = false;
        const qint64 xref = tail.mid(at + 9, tail.size() - 5 - at - 9).trimmed().toLongLong(&number);
        char head[4];
        return number && xref >= 0 && xref + 4 <= size && m_file.readBack(xref, head, 4) &&
               QByteArray(head, 4) == "xref";
    }

    QString m_pdfFile;
    platform::OutputFile m_file;
    QPdfWriter m_writer;
    std::unique_ptr<platform::PrinterTarget> m_target;
    bool m_done = false;
};

std::unique_ptr<PrintDocument> openReal(const QString& deviceName, bool pdf, int orientation) {
    if (!pdf) return std::make_unique<PrinterDocument>(deviceName, orientation);
    int filter = 1;
    // The dialogs add the filter's ".pdf" to a name typed without an extension.
    const QString file = platform::dialogs().saveFileName(
        PdfTargetName(), modMain::LoadResText(kPdfFilterText), QString(), &filter);
    if (file.isEmpty()) return nullptr;
    return std::make_unique<PdfDocument>(QDir::cleanPath(file), orientation);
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

bool Choose(const QString& deviceName, bool pdf) {
    if (pdf) {
        current() = Current{QString(), true};
        return true;
    }
    if (deviceName.isEmpty() || !installed().contains(deviceName)) return false;
    current() = Current{deviceName, false};
    return true;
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
