#include "platform/widgets/RichLog.h"

#include <QScrollBar>
#include <QTextCursor>

#include "platform/widgets/VbColor.h"

namespace platform {

RichLog::RichLog(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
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
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void RichLog::clearLog() {
    clear();
    m_text.clear();
}

}  // namespace platform
