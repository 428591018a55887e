#pragma once
// The members every log collection shares: logs kept under unique text keys in the order of adding,
// reachable by key and by 1-based position; the instrument handed to new logs; the selected log.
// A collection owns its logs through shared pointers, so a log that a caller still holds outlives it.
//
// T needs: a default constructor that leaves it cleared, Key()/setKey(QString),
// setSeqNo(platform::SeqNumber), setInstrument(std::shared_ptr<clsInstrument>).

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/IBinaryLogReader.h"
#include "core/modBinaryDump.h"
#include "platform/SeqNumber.h"
#include "records/Damage.h"
#include "records/EventPages.h"
#include "records/UnstoredLogs.h"

class clsInstrument;

namespace records {

template <class T>
class LogCollection : public IBinaryLogReader {
public:
    using Ptr = std::shared_ptr<T>;
    using Entry = std::pair<QString, Ptr>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Creates a log with that key and sequence number, gives it Instruments when that is set, adds it
    // last and returns it. Throws std::invalid_argument for a key already present.
    Ptr Add(const QString& key, platform::SeqNumber seqNo) {
        if (m_index.contains(key))
            throw std::invalid_argument("key already in the collection: " + key.toStdString());
        auto log = std::make_shared<T>();
        log->setKey(key);
        log->setSeqNo(seqNo);
        if (m_instruments) log->setInstrument(m_instruments);
        m_index.insert(key, m_logs.size());
        m_logs.emplace_back(key, log);
        return log;
    }

    // The log at a 1-based position, or nullptr.
    Ptr Item(int position) const {
        if (position < 1 || position > Count()) return nullptr;
        return m_logs[size_t(position - 1)].second;
    }
    // The log under a key, or nullptr.
    Ptr Item(const QString& key) const {
        const auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : m_logs[size_t(*it)].second;
    }

    int Count() const { return int(m_logs.size()); }

    // Throws std::out_of_range for a position or key not in the collection.
    void Remove(int position) {
        if (position < 1 || position > Count()) throw std::out_of_range("no log at that position");
        eraseAt(size_t(position - 1));
    }
    void Remove(const QString& key) {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd()) throw std::out_of_range("no log under key " + key.toStdString());
        eraseAt(size_t(*it));
    }

    // Removes the logs from the last to the first, each by its own Key; a log whose Key was emptied by
    // its clearing (or names no entry) stays, as it cannot be named.
    void Clear() {
        for (int i = Count(); i >= 1; --i) {
            const QString ownKey = m_logs[size_t(i - 1)].second->Key();
            if (!ownKey.isEmpty() && m_index.contains(ownKey)) Remove(ownKey);
        }
    }

    // NewEnum: position order.
    const_iterator begin() const { return m_logs.begin(); }
    const_iterator end() const { return m_logs.end(); }

    std::shared_ptr<clsInstrument> Instruments() const { return m_instruments; }
    void setInstruments(std::shared_ptr<clsInstrument> instrument) { m_instruments = std::move(instrument); }

    QString FailLine() const { return m_failLines.text(); }
    void setFailLine(const QString& text) { m_failLines.setText(text); }
    // The logs the walk found and did not store, in the order it met them.
    const UnstoredLogs& Unstored() const { return m_unstored; }
    // A log the database could not take (a lookup of the walk or the store failed on it): listed as not
    // stored for the database, never for its bytes. The first cause is kept for the import to name
    // once, with the database.
    void leaveUnstoredForDatabase(const T& log, const QString& cause) {
        if (m_databaseFailure.isEmpty()) m_databaseFailure = cause;
        // Its place by the key it is kept under here (a log's own key may have been cleared with it).
        qint64 place = -1;
        for (const auto& [key, held] : m_logs)
            if (held.get() == &log) place = ImagePlace(key);
        leaveUnstored(log.AsUnstored(UnstoredWhy::DatabaseFailed, place));
    }
    // What the database answered when it first failed this collection's logs; empty when it never did.
    const QString& DatabaseFailure() const { return m_databaseFailure; }
    QString MessageString() const { return m_messageString; }
    void setMessageString(const QString& text) { m_messageString = text; }

    // nullptr when nothing is selected; throws std::out_of_range when the held key is gone.
    Ptr SelectedItem() const {
        if (m_selectedKey.isEmpty()) return nullptr;
        Ptr log = Item(m_selectedKey);
        if (!log) throw std::out_of_range("selected log no longer in the collection");
        return log;
    }
    void setSelectedItem(const Ptr& log) { m_selectedKey = log ? log->Key() : QString(); }

protected:
    // One more line in FailLine: the lines of one walk are joined by CR LF.
    void addFailLine(const QString& line) { m_failLines.addLine(line); }
    // Damage at the unit at an image address, of `size` bytes (0: the place's unit), in the log at
    // `within` (-1: none): a line of its own, or one more unit of the last line's stretch
    // (records/Damage.h, DamageLines).
    void addDamage(const DamagePlace& place, qint64 address, const char* what, qint64 size = 0,
                   qint64 within = -1) {
        m_failLines.add(place, address, what, size, within);
    }

    // A log the walk found and does not store, for the person to be told why.
    void leaveUnstored(UnstoredLog log) { m_unstored.push_back(std::move(log)); }

    // Walks a region of one log per page, each log beginning with the record mark: blank pages are
    // passed, and a page neither blank nor marked is named as damage (it holds no log to list). Every
    // log page is read by readLog into its log (the one under the page's key, made when absent), which
    // tells the log's date and what of the page is damaged. A log in which damage is named (what
    // readLog tells, a log that runs past its page, a date no calendar holds) is marked Error, so
    // nothing of it is stored, and listed as unstored with its kind and place: a log stored
    // with what a damaged read made of it would count as stored for good, so its rows come whole with
    // a later sound read, and the instrument keeps its memory meanwhile (FailLine names the damage).
    // The walk goes on with the next page.
    bool walkMarkedPages(const QString& fpath, qint32 regionStart, const DamagePlace& place,
                         const std::function<LogPageRead(T& log, const QByteArray& page)>& readLog) {
        return WalkEventPages(fpath, regionStart, [&](qint32 address, const QByteArray& page) {
            switch (ClassifyMarkedPage(page)) {
                case MarkedPage::Blank:
                    return;
                case MarkedPage::Damaged:
                    addDamage(place, address, kNoRecordMark);
                    return;
                case MarkedPage::Log:
                    break;
            }
            const Ptr log = itemOrAdd(ImageKey(address));
            const char* damage = nullptr;
            try {
                const LogPageRead read = readLog(*log, page);
                damage = read.damage ? read.damage : IsBadDate(read.date) ? kBadDate : nullptr;
            } catch (const modBinaryDump::DumpRangeError&) {
                damage = kRunsPastItsPage;
            }
            if (!damage) return;
            addDamage(place, address, damage);
            log->setError(true);
            leaveUnstored(log->AsUnstored(UnstoredWhy::Damaged, address));
        });
    }

    // The log under key, made with Add(key, 0) when absent: the walks reuse a log met again at the same
    // image position.
    Ptr itemOrAdd(const QString& key) {
        Ptr log = Item(key);
        return log ? log : Add(key, 0);
    }

private:
    void eraseAt(size_t i) {
        m_logs.erase(m_logs.begin() + qsizetype(i));
        m_index.clear();
        for (size_t j = 0; j < m_logs.size(); ++j) m_index.insert(m_logs[j].first, qsizetype(j));
    }

    std::vector<Entry> m_logs;
    QHash<QString, qsizetype> m_index;
    std::shared_ptr<clsInstrument> m_instruments;
    DamageLines m_failLines;
    UnstoredLogs m_unstored;
    QString m_databaseFailure;
    QString m_messageString;
    QString m_selectedKey;
};

}  // namespace records
