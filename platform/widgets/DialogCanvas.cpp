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
    const QRect wanted(m_centre - QPoint(outer.width() / 2, outer.height() / 2), outer);
    const QRect fitted = fitIntoArea(wanted, area, QSize());
    m_dialog.setFixedSize(fitted.size() - frame);
    m_dialog.move(fitted.topLeft());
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

}  // namespace platform
