/*
 * Looks up a kind by one of its letters or its code, and takes the page's text keys apart and puts
 * them together. The lookups scan the small kind table in order and give nullptr when nothing
 * matches, so a caller must test the pointer. Log keys depend on the log-letter lookup: a key
 * ending in a category letter is refused.
 */
#include "navigator/LogKinds.h"

namespace LogKinds {

namespace {
bool oneLetter(const QString& letter, char c) {
    return letter.size() == 1 && letter.at(0) == QLatin1Char(c);
}
}  // namespace

const Kind* byCategory(const QString& letter) {
    for (const Kind& k : kKinds)
        if (oneLetter(letter, k.category)) return &k;
    return nullptr;
}

const Kind* byLog(const QString& letter) {
    for (const Kind& k : kKinds)
        if (oneLetter(letter, k.log)) return &k;
    return nullptr;
}

const Kind* byCode(qint32 code) {
    for (const Kind& k : kKinds)
        if (k.code == code) return &k;
    return nullptr;
}

bool isGrouping(const QString& letter) {
    for (char c : {kRoot, kSerial, kStation, kUser, kMonth})
        if (oneLetter(letter, c)) return true;
    return false;
}

QString letterOf(const QString& key) {
    const qsizetype blank = key.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : key.mid(blank + 1);
}

std::optional<LogRef> parseLogKey(const QString& key) {
    if (key.size() < 3 || key.at(key.size() - 2) != QLatin1Char(' ')) return std::nullopt;
    const Kind* kind = byLog(key.right(1));
    if (!kind) return std::nullopt;
    const QString body = key.left(key.size() - 2);
    // The limit of 18 digits keeps the number within 64 bits. "0 G" passes, "007 G" does not, so
    // one log has one spelling.
    if (body.size() > 18 || (body.size() > 1 && body.startsWith(QLatin1Char('0')))) return std::nullopt;
    for (QChar c : body)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return LogRef{kind->code, body.toLongLong()};
}

QString logKey(const Kind& kind, platform::SeqNumber seqNo) {
    return QString::number(seqNo) + QLatin1Char(' ') + QLatin1Char(kind.log);
}

}  // namespace LogKinds
