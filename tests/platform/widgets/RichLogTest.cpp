#include <gtest/gtest.h>

#include <QTextBlock>

#include "platform/widgets/RichLog.h"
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
