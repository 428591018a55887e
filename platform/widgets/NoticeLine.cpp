/*
 * Keeps one notice text for the process and shows it in the registered status lines. A line takes
 * the current text when it is added and later ones through showNotice. The list holds QPointers
 * because a window owns its line and may delete it first.
 */
#include "platform/widgets/NoticeLine.h"

#include <QFontMetrics>
#include <QPointer>
#include <QStatusBar>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

QString g_notice;
std::vector<QPointer<QStatusBar>> g_lines;

void show(QStatusBar& line) {
    if (g_notice.isEmpty())
        line.clearMessage();
    else
        line.showMessage(g_notice);
}

}  // namespace

void showNotice(const QString& text) {
    g_notice = text;
    // A window that is gone took its line with it.
    g_lines.erase(std::remove(g_lines.begin(), g_lines.end(), nullptr), g_lines.end());
    for (const QPointer<QStatusBar>& line : g_lines) show(*line);
}

QString notice() {
    return g_notice;
}

QStatusBar* addNoticeLine(QWidget* window, const QString& objectName) {
    auto* line = new QStatusBar(window);
    line->setObjectName(objectName);
    line->setSizeGripEnabled(false);
    line->setStyleSheet(QStringLiteral("QStatusBar { color: rgb(255, 0, 0); }"));
    g_lines.emplace_back(line);
    show(*line);
    return line;
}

int noticeLineHeight(const QStatusBar& line) {
    // A font 16 pixels high gives a line of 24.
    return QFontMetrics(line.font()).height() + 8;
}

}  // namespace platform
