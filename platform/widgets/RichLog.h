#pragma once
// The coloured, append-only information log: every line is plain text (never markup: it can
// carry names from the instrument or the file system) in its caller's colour, and the view
// follows the end.

#include <QTextEdit>

namespace platform {

class RichLog : public QTextEdit {
    Q_OBJECT
public:
    explicit RichLog(QWidget* parent = nullptr);

    // Appends text + line break in the colour (R + 256 G + 65536 B); the newest line comes into
    // view, now and whenever the log's layout or size changes later.
    void appendLine(const QString& text, long vbColor);
    // The text of the log, lines ended by CR LF as it was written.
    QString logText() const { return m_text; }
    void clearLog();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showEnd();

    QString m_text;
    // The view shows the end: set by every append, cleared when the user scrolls away from it.
    bool m_followEnd = true;
    bool m_scrolling = false;
};

}  // namespace platform
