#include "core/clsToken.h"

#include <stdexcept>

namespace {

// The codes #13 and #10 from `from` on, directly followed by the quote that reopens the text: the
// position of that quote, the characters appended to text; -1, text untouched, for no such run.
qsizetype reopenAfterLineBreaks(const QString& source, qsizetype from, const QString& quote, QString& text) {
    qsizetype pos = from;
    QString breaks;
    for (;;) {
        const QString code = source.mid(pos, 3);
        if (code == QLatin1String("#13"))
            breaks += QLatin1Char('\r');
        else if (code == QLatin1String("#10"))
            breaks += QLatin1Char('\n');
        else
            break;
        pos += 3;
    }
    if (breaks.isEmpty() || source.mid(pos, 1) != quote) return -1;
    text += breaks;
    return pos;
}

}  // namespace

void clsToken::CharSet::add(const QString& text) {
    if (count >= kSetSize) return;
    entries[count++] = text;
}

void clsToken::CharSet::clear() {
    entries.fill(QString());
    count = 0;
}

// Whole-text comparison, case included: an entry of more than one character never matches.
bool clsToken::CharSet::contains(const QString& ch) const {
    for (int i = 0; i < count; ++i)
        if (entries[i] == ch) return true;
    return false;
}

QString clsToken::CharSet::at(int index) const {
    if (index < 0 || index >= count) return QString();
    return entries[index];
}

void clsToken::CharSet::set(int index, const QString& text) {
    if (index < 0 || index >= kSetSize) return;
    entries[index] = text;
}

void clsToken::AddDelimiters(const QString& text) {
    m_delimiters.add(text);
}

void clsToken::AddStrings(const QString& text) {
    m_quotes.add(text);
}

void clsToken::AddComments(const QString& text) {
    m_comments.add(text);
}

void clsToken::ClearDelimiters() {
    m_delimiters.clear();
}

void clsToken::ClearStrings() {
    m_quotes.clear();
}

void clsToken::ClearComments() {
    m_comments.clear();
}

QString clsToken::Delimiters(int index) const {
    return m_delimiters.at(index);
}

void clsToken::setDelimiters(int index, const QString& text) {
    m_delimiters.set(index, text);
}

QString clsToken::StringRanges(int index) const {
    return m_quotes.at(index);
}

void clsToken::setStringRanges(int index, const QString& text) {
    m_quotes.set(index, text);
}

QString clsToken::Comments(int index) const {
    return m_comments.at(index);
}

void clsToken::setComments(int index, const QString& text) {
    m_comments.set(index, text);
}

// Slot 50 can be written (by a 51st token) but never read back: callers rely on reading only
// below 50, and the reader has always answered an empty text there.
QString clsToken::Tokens(int index) const {
    if (index < 0 || index >= kSlotCount - 1) return QString();
    return m_tokens[index];
}

void clsToken::setTokens(int index, const QString& text) {
    if (index < 0 || index >= kSlotCount) throw std::out_of_range("clsToken: token index out of range");
    m_tokens[index] = text;
}

void clsToken::setSource(const QString& line) {
    m_source = line;
    Tokenize();
}

qint16 clsToken::CharClass(const QString& ch) const {
    if (ch.isEmpty()) return 0;  // no character: ordinary, even when a set holds an empty entry
    qint16 cls = 0;
    if (m_delimiters.contains(ch)) cls = 1;
    if (m_quotes.contains(ch)) cls = 2;
    if (m_comments.contains(ch)) cls = 3;
    return cls;
}

QString clsToken::TabsToCommas(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char('\t'), QLatin1Char(','));
}

QString clsToken::TabsToSpaces(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

void clsToken::storeAt(const QString& text) {
    if (m_tokenCount < 0 || m_tokenCount >= kSlotCount)
        throw std::out_of_range("clsToken: more than 51 tokens on one line");
    m_tokens[m_tokenCount] = text;
}

// Slots from the new count on are not cleared: they keep what earlier lines left there.
void clsToken::Tokenize() {
    m_tokenCount = 0;
    QString current;
    bool inQuote = false;
    for (qsizetype i = 0; i < m_source.size(); ++i) {
        const QString ch = m_source.mid(i, 1);
        switch (inQuote ? (CharClass(ch) == 2 ? 2 : 0) : CharClass(ch)) {
            case 1:
                if (!current.isEmpty()) {
                    storeAt(current);
                    ++m_tokenCount;
                }
                current.clear();
                break;
            case 2:
                if (inQuote && m_doubledQuotes && m_source.mid(i + 1, 1) == ch) {
                    current += ch;
                    ++i;
                    break;
                }
                if (inQuote && m_codedLineBreaks) {
                    const qsizetype reopen = reopenAfterLineBreaks(m_source, i + 1, ch, current);
                    if (reopen >= 0) {
                        i = reopen;  // the text goes on after the reopening quote
                        break;
                    }
                }
                if (inQuote) {
                    storeAt(current);
                    ++m_tokenCount;
                }
                current.clear();  // an opening quote drops what came before it since the last delimiter
                inQuote = !inQuote;
                break;
            case 3:
                storeAt(m_source.mid(i + 1));  // the rest of the line, not counted
                return;
            default:
                current += ch;
                break;
        }
    }
    if (!current.isEmpty()) {
        storeAt(current);
        ++m_tokenCount;
    }
}
