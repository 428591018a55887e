#include "records/Damage.h"

#include "records/EventPages.h"

namespace records {

QString DamageLine(const char* place, qint64 address, const char* what) {
    return QStringLiteral("%1 %2h: %3")
        .arg(QLatin1String(place), QString::number(address, 16).toUpper().rightJustified(5, QLatin1Char('0')),
             QLatin1String(what));
}

bool AllErased(const QByteArray& bytes, qsizetype from) {
    for (qsizetype i = from; i < bytes.size(); ++i)
        if (quint8(bytes.at(i)) != 0xFF) return false;
    return true;
}

MarkedPage ClassifyMarkedPage(const QByteArray& page) {
    if (PageStartsWithMark(page)) return MarkedPage::Log;
    return AllErased(page) ? MarkedPage::Blank : MarkedPage::Damaged;
}

}  // namespace records
