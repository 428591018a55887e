#pragma once
// Message boxes and the common dialogs behind one small interface, so tests can script the answers.

#include <QColor>
#include <QFont>
#include <QString>

class QDialog;

namespace platform {

// Buttons, icons and answers as the message-box calls of the program write them.
enum MsgButtons { vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4 };
enum MsgIcons { vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64 };
enum MsgDefault { vbDefaultButton2 = 256 };
enum MsgResult { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual int msgBox(const QString& prompt, int style, const QString& title) = 0;
    // Filters in the "Text (*.csv)|*.csv|..." form; filterIndex counts from 1 in and out.
    // An empty result is Cancel.
    virtual QString openFileName(const QString& title, const QString& filter, const QString& initial,
                                 int* filterIndex) = 0;
    virtual QString saveFileName(const QString& title, const QString& filter, const QString& initial,
                                 int* filterIndex) = 0;
    virtual bool chooseFont(QFont* font) = 0;
    virtual bool chooseColor(QColor* color) = 0;
};

// The dialogs in use: Qt's non-native dialogs unless a test installed its own. While an instrument
// sequence holds windows, each refuses to open (platform::mayOpenWindow; a message box with a choice
// is a question not asked, platform::mayAsk) and answers as its Cancel, No or OK would. While one
// is open, no sequence starts by itself (platform::StartHold): it starts once the dialog is closed.
Dialogs& dialogs();
void setDialogs(Dialogs* replacement);  // nullptr returns to the Qt dialogs

// Makes a dialog modal to its owner window only, so that a window of its own (the progress window
// with its Cancel) stays usable above it; a dialog without an owner is modal to the program.
void holdOwnerOnly(QDialog& dialog);

// A file name typed without an extension gets the one of the chosen filter (its first pattern,
// "*.csv" -> ".csv"), as a save dialog adds it; a name with an extension, or a filter without a
// plain one ("*.*"), leaves the path as it is. Every save through dialogs() follows this rule.
QString withChosenExtension(const QString& path, const QString& filter, int filterIndex);

// "A (*.a)|*.a|B (*.b)|*.b" -> the list of Qt filter texts "A (*.a)", "B (*.b)".
QStringList toQtFilters(const QString& filter);

}  // namespace platform
