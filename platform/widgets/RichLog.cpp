#include "platform/widgets/RichLog.h"

#include <QScrollBar>
#include <QTextCursor>

#include "platform/widgets/VbColor.h"

namespace platform {

RichLog::RichLog(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    // Its lines come in colours chosen for a white box (blue, green, red): the box stays white, and
    // its plain text black, whatever the desktop's palette.
    QPalette box = palette();
    box.setColor(QPalette::Base, Qt::white);
    box.setColor(QPalette::Text, Qt::black);
    setPalette(box);
    // The document's layout grows after the insert (at once, later in steps, or when a hidden log
    // is first shown or resized): the scroll range follows it, and the view with it.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (m_followEnd) showEnd();
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (!m_scrolling) m_followEnd = value >= bar->maximum();
    });
}

void RichLog::appendLine(const QString& text, long vbColor) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(toQColor(vbColor));
    // A line of its own per call; the first line needs no leading break.
    cursor.insertText(m_text.isEmpty() ? text : QStringLiteral("\n") + text, format);
    m_text += text + QStringLiteral("\r\n");
    setTextCursor(cursor);
    m_followEnd = true;
    showEnd();
}

void RichLog::clearLog() {
    clear();
    m_text.clear();
    m_followEnd = true;
}

void RichLog::showEnd() {
    m_scrolling = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    m_scrolling = false;
}

void RichLog::showEvent(QShowEvent* event) {
    QTextEdit::showEvent(event);
    if (m_followEnd) showEnd();
}

void RichLog::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    if (m_followEnd) showEnd();
}

}  // namespace platform
