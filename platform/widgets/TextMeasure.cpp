/*
 * Caches text widths under a shape in which digits become '0' where the font allows it. The
 * constructor decides whether digits are interchangeable at all, shapeOf() then checks the
 * characters next to them, and advance() measures only shapes it has not met. The caches are not
 * emptied, so a change of font needs a new object.
 */
#include "platform/widgets/TextMeasure.h"

#include <utility>

namespace platform {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

TextMeasure::TextMeasure(std::function<int(const QString&)> measure,
                         std::function<qreal(const QString&)> exact)
    : m_measure(std::move(measure)), m_exact(std::move(exact)) {
    // All 100 digit pairs are compared with "00", which covers both width and kerning; the first
    // mismatch turns the shortcut off for good.
    const qreal pair = m_exact(QStringLiteral("00"));
    for (char a = '0'; a <= '9' && m_digitsAlike; ++a)
        for (char b = '0'; b <= '9' && m_digitsAlike; ++b)
            m_digitsAlike = m_exact(QString(QLatin1Char(a)) + QLatin1Char(b)) == pair;
}

int TextMeasure::advance(const QString& text) {
    const QString shape = shapeOf(text);
    auto it = m_measured.constFind(shape);
    if (it == m_measured.constEnd()) it = m_measured.insert(shape, m_measure(shape));
    return *it;
}

QString TextMeasure::shapeOf(const QString& text) {
    if (!m_digitsAlike) return text;
    QString shape = text;
    bool digits = false;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        if (!isDigit(shape[i])) continue;
        digits = true;
        // Digits already passed are '0' by now and still count as digits. With '.' alike, "12.05"
        // becomes "00.00"; a single neighbour that is not alike returns the whole text unchanged.
        if ((i > 0 && !isDigit(shape[i - 1]) && !besideAlike(shape[i - 1])) ||
            (i + 1 < shape.size() && !isDigit(shape[i + 1]) && !besideAlike(shape[i + 1])))
            return text;
        shape[i] = QLatin1Char('0');
    }
    return digits ? shape : text;
}

bool TextMeasure::besideAlike(QChar c) {
    auto it = m_beside.constFind(c);
    if (it != m_beside.constEnd()) return *it;
    // Kerning depends on order, so c is tried before and after the digit.
    const qreal before = m_exact(QString(c) + QLatin1Char('0'));
    const qreal after = m_exact(QString(QLatin1Char('0')) + c);
    bool alike = true;
    for (char d = '1'; d <= '9' && alike; ++d)
        alike =
            m_exact(QString(c) + QLatin1Char(d)) == before && m_exact(QString(QLatin1Char(d)) + c) == after;
    m_beside.insert(c, alike);
    return alike;
}

}  // namespace platform
