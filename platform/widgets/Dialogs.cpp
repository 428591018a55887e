#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

#include <memory>

#include "platform/RunningSequence.h"
#include "platform/widgets/DialogCanvas.h"

namespace platform {

namespace {

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

class QtDialogs final : public Dialogs {
public:
    int msgBox(const QString& prompt, int style, const QString& title) override {
        QMessageBox box(iconOf(style), title, prompt, QMessageBox::NoButton, QApplication::activeWindow());
        holdOwnerOnly(box);
        box.setTextFormat(Qt::PlainText);  // texts may carry outside names: never read them as markup
        QList<QPair<QMessageBox::StandardButton, int>> buttons;
        switch (style & 0x7) {
            case vbOKCancel:
                buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
                break;
            case vbYesNoCancel:
                buttons = {
                    {QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
                break;
            case vbYesNo:
                buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
                break;
            default:
                buttons = {{QMessageBox::Ok, vbOK}};
                break;
        }
        for (const auto& b : buttons) box.addButton(b.first);
        const int defaultIndex = (style & vbDefaultButton2) && buttons.size() > 1 ? 1 : 0;
        box.setDefaultButton(buttons[defaultIndex].first);
        const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
        for (const auto& b : buttons)
            if (b.first == pressed) return b.second;
        return buttons.size() > 1 ? (style & 0x7) == vbYesNo ? vbNo : vbCancel : vbOK;
    }

    QString openFileName(const QString& title, const QString& filter, const QString& initial,
                         int* filterIndex) override {
        return runFileDialog(QFileDialog::AcceptOpen, title, filter, initial, filterIndex);
    }

    QString saveFileName(const QString& title, const QString& filter, const QString& initial,
                         int* filterIndex) override {
        return runFileDialog(QFileDialog::AcceptSave, title, filter, initial, filterIndex);
    }

    bool chooseFont(QFont* font) override {
        QFontDialog dlg(*font, QApplication::activeWindow());
        dlg.setOption(QFontDialog::DontUseNativeDialog);
        if (execOnScreen(dlg) != QDialog::Accepted) return false;
        *font = dlg.selectedFont();
        return true;
    }

    bool chooseColor(QColor* color) override {
        QColorDialog dlg(*color, QApplication::activeWindow());
        dlg.setOption(QColorDialog::DontUseNativeDialog);
        if (execOnScreen(dlg) != QDialog::Accepted || !dlg.selectedColor().isValid()) return false;
        *color = dlg.selectedColor();
        return true;
    }

private:
    // Qt's save dialog gives the name the extension of a file type the person picks; here the name
    // keeps the one it has (the file type chooses what is written and which files are listed). The
    // name is taken as a type is picked, before the dialog's own handler changes it, and given back
    // after it.
    static void keepExtensionOnTypeChange(QFileDialog& dlg) {
        auto* types = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!types || !name) return;
        auto kept = std::make_shared<QString>();
        // Handlers run in the order they were connected: the dialog's goes between the two.
        const bool between =
            QObject::disconnect(types, SIGNAL(activated(int)), &dlg, SLOT(_q_useNameFilter(int)));
        QObject::connect(types, &QComboBox::activated, name, [name, kept] { *kept = name->text(); });
        if (between) QObject::connect(types, SIGNAL(activated(int)), &dlg, SLOT(_q_useNameFilter(int)));
        QObject::connect(types, &QComboBox::activated, name, [name, kept] {
            if (name->text() != *kept) name->setText(*kept);
        });
    }

    static QString runFileDialog(QFileDialog::AcceptMode mode, const QString& title, const QString& filter,
                                 const QString& initial, int* filterIndex) {
        QFileDialog dlg(QApplication::activeWindow(), title);
        holdOwnerOnly(dlg);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        // The program asks its own question before it replaces a file; the dialog does not ask too.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        dlg.setAcceptMode(mode);
        dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        const QStringList filters = toQtFilters(filter);
        dlg.setNameFilters(filters);
        if (filterIndex && *filterIndex >= 1 && *filterIndex <= filters.size())
            dlg.selectNameFilter(filters[*filterIndex - 1]);
        if (!initial.isEmpty()) dlg.selectFile(initial);
        if (mode == QFileDialog::AcceptSave) keepExtensionOnTypeChange(dlg);
        if (execOnScreen(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
        if (filterIndex) *filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
        return dlg.selectedFiles().first();
    }
};

QtDialogs g_qtDialogs;
Dialogs* g_dialogs = nullptr;

Dialogs& installed() {
    return g_dialogs ? *g_dialogs : g_qtDialogs;
}

// The one door of every dialog, whoever supplies it: nothing opens above a running sequence, and
// what opens holds the next sequence that would start by itself until it is answered.
class SequenceDoor final : public Dialogs {
public:
    int msgBox(const QString& prompt, int style, const QString& title) override {
        // A box with a choice is a question: refused, it was not asked. A box that only tells
        // is refused with what it would have said.
        const bool question = (style & 0x7) != vbOKOnly;
        if (question ? mayAsk() : mayOpenWindow(prompt)) {
            const StartHold open;
            return installed().msgBox(prompt, style, title);
        }
        switch (style & 0x7) {
            case vbYesNo:
                return vbNo;
            case vbOKCancel:
            case vbYesNoCancel:
                return vbCancel;
            default:
                return vbOK;
        }
    }
    QString openFileName(const QString& title, const QString& filter, const QString& initial,
                         int* filterIndex) override {
        if (!mayOpenWindow()) return QString();
        const StartHold open;
        return installed().openFileName(title, filter, initial, filterIndex);
    }
    QString saveFileName(const QString& title, const QString& filter, const QString& initial,
                         int* filterIndex) override {
        if (!mayOpenWindow()) return QString();
        const StartHold open;
        const QString path = installed().saveFileName(title, filter, initial, filterIndex);
        // A folder is no name typed without a type: it stays as it is (and cannot be written).
        if (path.isEmpty() || QFileInfo(path).isDir()) return path;
        return withChosenExtension(path, filter, filterIndex ? *filterIndex : 1);
    }
    bool chooseFont(QFont* font) override {
        if (!mayOpenWindow()) return false;
        const StartHold open;
        return installed().chooseFont(font);
    }
    bool chooseColor(QColor* color) override {
        if (!mayOpenWindow()) return false;
        const StartHold open;
        return installed().chooseColor(color);
    }
};

SequenceDoor g_door;

}  // namespace

Dialogs& dialogs() {
    return g_door;
}

void holdOwnerOnly(QDialog& dialog) {
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
}

void setDialogs(Dialogs* replacement) {
    g_dialogs = replacement;
}

QString withChosenExtension(const QString& path, const QString& filter, int filterIndex) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name.contains(QLatin1Char('.'))) return path;
    const QStringList parts = filter.split(QLatin1Char('|'));
    const int at = 2 * (filterIndex - 1) + 1;
    if (filterIndex < 1 || at >= parts.size()) return path;
    const QString pattern = parts[at].split(QLatin1Char(';')).first().trimmed();
    if (!pattern.startsWith(QLatin1String("*."))) return path;
    const QString extension = pattern.mid(2);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    return plain.match(extension).hasMatch() ? path + QLatin1Char('.') + extension : path;
}

QStringList toQtFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts[i];
        const int paren = name.indexOf(QLatin1Char('('));
        if (paren >= 0) name = name.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out;
}

}  // namespace platform
