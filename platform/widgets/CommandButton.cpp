/*
 * Paints the push button in two passes, the style's button first and the wrapped caption over it,
 * and fits the caption again on each resize.
 */
#include "platform/widgets/CommandButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/widgets/CaptionFit.h"

namespace platform {

void CommandButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    // With its text emptied the option still draws the button and its state, but not the caption,
    // which would otherwise appear twice.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);

    const QRect area =
        style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
    QString shown = text;
    // A doubled ampersand stands for one shown character: "R&&D" is drawn as "R&D".
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // Lines break between words only, as CaptionFit measures them.
    p.drawText(area, Qt::AlignCenter,
               CaptionFit::BreakLines(shown, fontMetrics(), area.width()).join(QLatin1Char('\n')));
}

void CommandButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    CaptionFit::Fit(this);
}

}  // namespace platform
