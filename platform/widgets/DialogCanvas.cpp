#include "platform/widgets/DialogCanvas.h"

#include <QDialog>
#include <QEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/widgets/Screen.h"
#include "platform/widgets/WindowFit.h"

namespace platform {

DialogCanvas::DialogCanvas(QDialog& dialog, QSize design)
    : QObject(&dialog),
      m_dialog(dialog),
      m_design(design),
      m_scroll(new QScrollArea(&dialog)),
      m_canvas(new QWidget) {
    m_scroll->setObjectName(QStringLiteral("qt_dialog_scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_canvas->setObjectName(QStringLiteral("qt_dialog_canvas"));
    m_canvas->setFixedSize(design);
    m_scroll->setWidget(m_canvas);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    dialog.setFixedSize(design);
    dialog.installEventFilter(this);
}

QSize DialogCanvas::frameOf() const {
    return m_dialog.frameGeometry().size() - m_dialog.size();
}

void DialogCanvas::place(QPoint centre, const QWidget* framed) {
    m_centre = centre;
    QSize frame = frameOf();
    m_framed = !frame.isEmpty();
    if (!m_framed && framed) frame = framed->frameGeometry().size() - framed->size();
    placeFramed(frame);
}

void DialogCanvas::placeFramed(QSize frame) {
    m_frameTaken = frame;
    // A scroll bar that must come takes its room from the other direction where the area has it,
    // so a dialog cut in height only scrolls in height only.
    const QRect area = screenArea();
    const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    QSize outer = m_design + frame;
    if (outer.height() > area.height()) outer.rwidth() += bar;
    if (outer.width() > area.width()) outer.rheight() += bar;
    placeOnArea(m_dialog, centredOn(m_centre, outer), frame, QSize(), Sizing::Fixed);
}

bool DialogCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_dialog && !m_framed && m_dialog.isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (const QSize frame = frameOf(); !frame.isEmpty()) {
            m_framed = true;
            if (frame != m_frameTaken) placeFramed(frame);
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// The room the available area leaves a window of `owner` inside its frame, which is taken to be as
// thick as the owner's before the window system has framed it.
QSize roomInside(const QWidget* owner) {
    const QWidget* framed = owner ? owner->window() : nullptr;
    const QSize frame = framed ? framed->frameGeometry().size() - framed->size() : QSize(0, 0);
    return screenArea().size() - frame;
}

// Once the window system has framed a window (a frame thicker than the one taken, or none known),
// the window is fitted again into the area with its real frame, and moved onto it.
class FitOnceFramed : public QObject {
public:
    explicit FitOnceFramed(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && m_window.isVisible() &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            const QSize frame = m_window.frameGeometry().size() - m_window.size();
            if (!frame.isEmpty()) {
                m_window.removeEventFilter(this);
                placeOnArea(m_window, m_window.frameGeometry(), frame, QSize(), Sizing::Resize);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
};

}  // namespace

int execOnScreen(QDialog& dialog) {
    const QSize room = roomInside(dialog.parentWidget());
    const QSize least = dialog.minimumSizeHint().expandedTo(dialog.minimumSize());
    if (least.width() <= room.width() && least.height() <= room.height()) {
        dialog.resize(dialog.sizeHint().expandedTo(least).boundedTo(room));
        new FitOnceFramed(dialog);
        return dialog.exec();
    }
    // Too large for the area whatever its size: a window of the area's size holds it and scrolls.
    QDialog outer(dialog.parentWidget());
    outer.setWindowTitle(dialog.windowTitle());
    outer.setWindowModality(dialog.windowModality());
    auto* scroll = new QScrollArea(&outer);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(&outer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    dialog.setWindowFlags(Qt::Widget);
    scroll->setWidget(&dialog);
    QObject::connect(&dialog, &QDialog::finished, &outer, &QDialog::done);
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    outer.resize((dialog.sizeHint().expandedTo(least) + QSize(bar, bar)).boundedTo(room));
    new FitOnceFramed(outer);
    outer.exec();
    scroll->takeWidget();  // the caller's dialog stays the caller's
    dialog.hide();
    dialog.setParent(outer.parentWidget(), Qt::Dialog);
    return dialog.result();
}

}  // namespace platform
