#pragma once
// The printers the print form can use: every printer Qt finds and, always last, a PDF file target
// that asks for its file name. One of them is the current printer of the program; the print form
// makes the chosen one current for a print and the previous one current again afterwards.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {
class DrawTarget;
}

namespace Printers {

// Page orientations as the printer numbers them.
inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;

// The device names in list order: the installed printers, then the PDF file target.
QStringList DeviceNames();
int Count();
// The device name of the PDF file target (always the last entry).
QString PdfTargetName();
bool IsPdfTarget(int position);

// The current printer's device name: the system's default printer until a print chooses another,
// the PDF file target when no printer is installed.
QString CurrentDeviceName();
// The current printer's position in the list: the last entry of its name; -1 for a printer no longer
// installed.
int CurrentPosition();
// Makes the printer at that list position current; a position outside the list is ignored.
void SetCurrent(int position);
// Makes the PDF file target, or the installed printer of that device name, current; false, and the
// current printer as it was, when no printer of that name is installed now.
bool Choose(const QString& deviceName, bool pdf);

// One document on one printer. Pages go to the target; Finish ends the document so that it reaches
// the printer (or the PDF file takes its name), Abort drops it so that nothing of it is kept.
class PrintDocument {
public:
    virtual ~PrintDocument() = default;
    virtual platform::DrawTarget& Target() = 0;
    virtual void Finish() = 0;
    virtual void Abort() = 0;
};

// Thrown by Finish when the document is whole under its name but the disk may not keep it yet (its
// folder could not be synced): what() tells the file and the cause.
class NotSurelyOnDisk : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens a document on the current printer in that orientation (a printer that cannot take it keeps
// its own). The PDF target asks for the file name first: nullptr when the user cancels that. Throws
// std::runtime_error when the printer or the file cannot be opened.
std::unique_ptr<PrintDocument> OpenDocument(int orientation);

// Tests: the installed printers to list instead of Qt's (nullopt returns to Qt's), and the way a
// document is opened for a device name (an empty function returns to the real printers).
void SetInstalledForTesting(std::optional<QStringList> names);
using DocumentOpener =
    std::function<std::unique_ptr<PrintDocument>(const QString& deviceName, int orientation)>;
void SetOpenerForTesting(DocumentOpener opener);
// Forgets the current printer, so the next query starts from the system default again.
void ResetCurrentForTesting();

}  // namespace Printers
