#pragma once
// The real main window on the simulated instrument (see DownloadFixture), with the Set page's
// controls, a read of the instrument's settings, and typing into the page's boxes and grid
// through their real editors.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "core/clsInstrument.h"
#include "platform/widgets/FlexGrid.h"
#include "settings/SetControl.h"
#include "settings/SetPage.h"
#include "tests/download/DownloadFixture.h"

class SetFixture : public DownloadFixture {
public:
    void SetUp() override {
        DownloadFixture::SetUp();
        // Oxygen with the H-L alarm type, its calibration gas below its warning: every check passes.
        sim.setValue("AT", "0");
        sim.setValue("SA", " 50.0, 17.0, 25.0,  100,*****");
    }

    SetPage& set() { return *window->setPage(); }
    SetControl& setControl() { return *window->setControl(); }
    platform::FlexGrid& grid() { return *set().vfgOption; }
    clsInstrument& ins() { return window->CurrentInstrument(); }

    // The window up, the instrument plugged in and its settings read; the Set page shown.
    bool readInstrument() {
        start();
        if (!plugIn()) return false;
        click(1);
        if (!ins().CommFlags()) return false;
        window->cmdInst_Click(4);
        return true;
    }

    // Runs a command with the ticks going, as the user's click inside the event loop.
    template <typename F>
    auto withTicks(F&& f) {
        ticker.start();
        auto r = f();
        ticker.stop();
        return r;
    }

    // Types one key into a text box; true when the box took it.
    static bool typeKey(QLineEdit* box, QChar c) {
        const QString before = box->text();
        const int key = c == QChar(8) ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == QChar(8) ? QString() : QString(c));
        QApplication::sendEvent(box, &press);
        return box->text() != before;
    }

    // Types text into a grid cell's editor and presses Enter; true when the cell took it (the
    // editor closed). The cell's text is the grid's afterwards.
    bool typeIntoCell(int row, int col, const QString& text) {
        platform::FlexGrid& g = grid();
        const QModelIndex index = g.model()->index(row, col);
        g.setCurrentIndex(index);
        g.edit(index);
        QPointer<QLineEdit> editor = g.viewport()->findChild<QLineEdit*>();
        if (!editor || !editor->isVisible()) return false;
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();
        const bool closed = editor.isNull() || !editor->isVisible();
        if (!closed) {
            // Abandon the refused edit, as the user's Esc.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(editor, &esc);
            QApplication::processEvents();
        }
        return closed;
    }

    bool red(int row, int col) { return grid().cellBackColor(row, col) == QColor(255, 0, 0); }
};
