/*
 * Turns damage found in the memory image into lines of text. DamageLines holds one open stretch,
 * which add() either lengthens or closes to start another; close() words it through DamageLine and
 * appends it to the finished text. The last stretch therefore becomes text only when something
 * closes it.
 */
#include "records/Damage.h"

#include <QLocale>

#include <cstring>

#include "records/EventPages.h"

namespace records {

namespace {

// Pads to five digits but never cuts: 500h gives "00500h".
QString hexAddress(qint64 address) {
    return QString::number(address, 16).toUpper().rightJustified(5, QLatin1Char('0')) + QLatin1Char('h');
}

QString countOf(const DamagePlace& place, qint64 count, const char* what) {
    const QString n = QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
    // Compared by text, not by pointer, since the constants may have a different address in each
    // source file.
    for (const DamagePlural& p : kDamagePlurals)
        if (std::strcmp(p.one, what) == 0)
            return n + QLatin1Char(' ') +
                   QString::fromLatin1(p.many).replace(QLatin1String("{units}"), QLatin1String(place.units));
    return QStringLiteral("%1 %2: %3").arg(n, QLatin1String(place.units), QLatin1String(what));
}

}  // namespace

QString DamageLine(const DamagePlace& place, qint64 address, const char* what) {
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(place.one), hexAddress(address), QLatin1String(what));
}

QString DamageLine(const DamagePlace& place, qint64 first, qint64 last, qint64 count, const char* what) {
    if (count == 1) return DamageLine(place, first, what);
    return QStringLiteral("%1 %2-%3: %4")
        .arg(QLatin1String(place.stretch), hexAddress(first), hexAddress(last), countOf(place, count, what));
}

void DamageLines::add(const DamagePlace& place, qint64 address, const char* what, qint64 size,
                      qint64 within) {
    if (size <= 0) size = place.unitSize > 0 ? place.unitSize : 1;
    // A page at 50000h of 100h bytes leaves m_last at 500FFh, so one at 50100h follows.
    const bool follows = address == m_last + 1 || (within >= 0 && within == m_within);
    const bool continues =
        m_count > 0 && follows && std::strcmp(m_place.one, place.one) == 0 && std::strcmp(m_what, what) == 0;
    m_within = within;
    if (!continues) {
        close();
        m_place = place;
        // Only the pointer is kept, so the text must outlive the stretch.
        m_what = what;
        m_first = address;
    }
    m_last = address + size - 1;
    ++m_count;
}

void DamageLines::addLine(const QString& line) {
    close();
    m_text = m_text.isEmpty() ? line : m_text + QStringLiteral("\r\n") + line;
}

void DamageLines::setText(const QString& text) {
    m_count = 0;
    m_text = text;
}

QString DamageLines::text() const {
    // Closing a copy leaves the real stretch open for further add() calls.
    DamageLines closed = *this;
    closed.close();
    return closed.m_text;
}

void DamageLines::close() {
    if (m_count == 0) return;
    const QString line = DamageLine(m_place, m_first, m_last, m_count, m_what);
    // Zeroed before addLine(), which calls close() again and would otherwise recurse without end.
    m_count = 0;
    addLine(line);
}

MarkedPage ClassifyMarkedPage(const QByteArray& page) {
    if (PageStartsWithMark(page)) return MarkedPage::Log;
    return AllErased(page) ? MarkedPage::Blank : MarkedPage::Damaged;
}

}  // namespace records
