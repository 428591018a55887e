#pragma once
// A dialog laid out at a fixed size (its controls at their design places) kept wholly on the
// screen's available area: its controls lie on a canvas of the design size inside a scroll area
// that fills the dialog. Where the area has room, the dialog is the design size and nothing
// scrolls; where it is smaller (a small screen, a large scale), the dialog takes what the area
// holds and the canvas scrolls, so every control can still be reached.

#include <QObject>
#include <QPoint>
#include <QSize>

class QDialog;
class QScrollArea;
class QWidget;

namespace platform {

class DialogCanvas : public QObject {
public:
    // `design` is the dialog's inner size in pixels. The dialog owns the canvas.
    DialogCanvas(QDialog& dialog, QSize design);

    // The parent of the dialog's controls.
    QWidget* canvas() const { return m_canvas; }

    // Sizes the dialog to what the available area holds of it and places it centred on `centre`
    // (its owner's middle), wholly on the area. The window system frames the dialog only once it is
    // shown: until then its frame is taken to be as thick as `framed`'s (its owner's window), and a
    // frame other than the one taken places it again.
    void place(QPoint centre, const QWidget* framed = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeFramed(QSize frame);
    QSize frameOf() const;

    QDialog& m_dialog;
    QSize m_design;
    QPoint m_centre;
    QSize m_frameTaken;     // the frame the last placing took
    bool m_framed = false;  // placed with the frame the window system gave it
    QScrollArea* m_scroll;
    QWidget* m_canvas;
};

// Runs a dialog laid out by Qt (a file, font or colour dialog) modally, kept on the screen's available
// area: no larger than the area where its least size allows, otherwise shown inside a window of the
// area's size whose contents scroll. Returns the dialog's result.
int execOnScreen(QDialog& dialog);

}  // namespace platform
