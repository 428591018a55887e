#pragma once
// What texts need in one font, each distinct text measured once. Where the font's digits are all as
// wide and no digit kerns with another or with a character that stands beside one in a text (asked
// of the font once for each such character), a text measures as its shape with every digit a '0': a
// column of dates or running numbers costs a measure per shape, not one per row, and each text's
// need is still its own advance.

#include <QChar>
#include <QHash>
#include <QString>

#include <functional>

namespace platform {

class TextMeasure {
public:
    // measure: a text's advance in whole pixels, as the grid counts it; exact: its advance with
    // fractions, for telling whether digits measure alike.
    TextMeasure(std::function<int(const QString&)> measure, std::function<qreal(const QString&)> exact);

    int advance(const QString& text);

private:
    // The text with its digits as '0' where that measures the same, else the text itself.
    QString shapeOf(const QString& text);
    // Every digit beside c, on either side, measures as '0' does there.
    bool besideAlike(QChar c);

    std::function<int(const QString&)> m_measure;
    std::function<qreal(const QString&)> m_exact;
    bool m_digitsAlike = true;
    QHash<QChar, bool> m_beside;
    QHash<QString, int> m_measured;
};

}  // namespace platform
