#include "platform/widgets/CaptionLabel.h"

#include <QPainter>
#include <QStyle>

#include "platform/widgets/CaptionFit.h"

namespace platform {

bool CaptionLabel::breaksLines() const {
    return wordWrap() && textFormat() == Qt::PlainText;
}

// As QLabel places its text: inside the contents and margin; with a frame and no indent set, half
// an "x" in from the sides the text is aligned to.
QRect CaptionLabel::textArea() const {
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int in = indent();
    if (in < 0 && frameWidth() > 0) in = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (in <= 0) return area;
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignLeft) area.setLeft(area.left() + in);
    if (align & Qt::AlignRight) area.setRight(area.right() - in);
    if (align & Qt::AlignTop) area.setTop(area.top() + in);
    if (align & Qt::AlignBottom) area.setBottom(area.bottom() - in);
    return area;
}

int CaptionLabel::heightForWidth(int width) const {
    if (!breaksLines()) return QLabel::heightForWidth(width);
    // Frame, margin and indent take the same room whatever the label's size.
    const QRect area = textArea();
    const int textWidth = width - (this->width() - area.width());
    const QString lines = CaptionFit::BreakLines(text(), fontMetrics(), textWidth).join(QLatin1Char('\n'));
    return fontMetrics().boundingRect(QRect(0, 0, textWidth, 0), Qt::AlignLeft, lines).height() +
           (height() - area.height());
}

void CaptionLabel::paintEvent(QPaintEvent* event) {
    if (!breaksLines()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = textArea();
    const int align = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    style()->drawItemText(&painter, area, align, palette(), isEnabled(),
                          CaptionFit::BreakLines(text(), fontMetrics(), area.width()).join(QLatin1Char('\n')),
                          foregroundRole());
}

}  // namespace platform
