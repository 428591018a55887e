#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>

#include "platform/widgets/RichLog.h"
#include "platform/widgets/TextContrast.h"
#include "platform/widgets/VbColor.h"

using namespace platform;

TEST(RichLog, AppendsPlainColouredLines) {
    RichLog log;
    log.appendLine("Connection successful", vbRgb(0, 0, 255));
    log.appendLine("<b>O'Hara</b>", vbRgb(255, 0, 0));
    EXPECT_EQ(log.logText(), "Connection successful\r\n<b>O'Hara</b>\r\n");
    const QTextBlock second = log.document()->begin().next();
    EXPECT_EQ(second.text(), "<b>O'Hara</b>");  // markup stays text
    EXPECT_EQ(second.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    log.clearLog();
    EXPECT_EQ(log.logText(), "");
}

namespace {

// The newest line lies inside the visible part of the log.
bool newestLineShown(const RichLog& log) {
    QTextCursor end(log.document());
    end.movePosition(QTextCursor::End);
    const QRect line = log.cursorRect(end);
    return log.viewport()->rect().contains(line);
}

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

// Whatever happens to the log after its last append (shown later, resized, its font grown, the
// layout done in a later pass of the event loop), the newest line is in view.
TEST(RichLog, TheNewestLineStaysInView) {
    struct Case {
        const char* what;
        std::function<void(RichLog&)> before;  // with the log, before the lines
        std::function<void(RichLog&)> after;   // once the lines are in
    };
    const Case cases[] = {
        {"shown", [](RichLog& l) { l.show(); }, [](RichLog&) {}},
        {"written while hidden, then shown larger", [](RichLog&) {},
         [](RichLog& l) {
             l.resize(420, 160);
             l.show();
         }},
        {"made smaller", [](RichLog& l) { l.show(); }, [](RichLog& l) { l.resize(200, 90); }},
        {"font grown", [](RichLog& l) { l.show(); },
         [](RichLog& l) {
             QFont f = l.font();
             f.setPointSizeF(f.pointSizeF() * 1.6);
             l.setFont(f);
         }},
        {"hidden and shown again", [](RichLog& l) { l.show(); },
         [](RichLog& l) {
             l.hide();
             l.resize(260, 120);
             l.show();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RichLog log;
        log.resize(320, 140);
        c.before(log);
        for (int i = 0; i < 60; ++i) {
            log.appendLine(
                QStringLiteral("ZD-4410 line %1 of a run, long enough to wrap in a narrow log").arg(i),
                vbRgb(0, 128, 0));
            if (log.isVisible() && i % 7 == 0) {
                settle();
                EXPECT_TRUE(newestLineShown(log)) << "after line " << i;
            }
        }
        c.after(log);
        settle();
        EXPECT_TRUE(newestLineShown(log));
        // The next line comes into view too.
        log.appendLine(QStringLiteral("ZD-4410 Automatic Download Complete."), vbRgb(32, 128, 0));
        settle();
        EXPECT_TRUE(newestLineShown(log));
    }
}

// A user who scrolled back to read keeps the place until the next line comes.
TEST(RichLog, ScrollingBackKeepsThePlaceUntilTheNextLine) {
    RichLog log;
    log.resize(320, 140);
    log.show();
    for (int i = 0; i < 40; ++i) log.appendLine(QStringLiteral("line %1").arg(i), vbRgb(0, 0, 255));
    settle();
    log.verticalScrollBar()->setValue(0);
    log.resize(300, 130);
    settle();
    EXPECT_EQ(log.verticalScrollBar()->value(), 0);
    log.appendLine(QStringLiteral("newest"), vbRgb(0, 0, 255));
    settle();
    EXPECT_TRUE(newestLineShown(log));
}

// The log's lines keep the colours they are written in (blue for the instrument's identity, green,
// red) on the white box those colours were chosen for, whatever the desktop's palette: on a dark one
// blue would not read.
TEST(RichLog, ItsColouredLinesReadOnADarkDesk) {
    const QPalette kept = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    QApplication::setPalette(dark);
    RichLog log;
    QFont font = log.font();
    font.setPixelSize(18);  // stems wide enough to carry the text's own colour
    log.setFont(font);
    log.resize(300, 80);
    log.appendLine("HHHHHHHH", vbRgb(0, 0, 255));
    log.show();
    QCoreApplication::processEvents();
    const QImage shot = log.viewport()->grab().toImage();
    const QColor back = shot.pixelColor(shot.width() - 2, shot.height() - 2);
    QColor ink = back;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (contrastRatio(shot.pixelColor(x, y), back) > contrastRatio(ink, back))
                ink = shot.pixelColor(x, y);
    EXPECT_GE(contrastRatio(ink, back), 4.5)
        << ink.name().toStdString() << " on " << back.name().toStdString();
    QApplication::setPalette(kept);
}
