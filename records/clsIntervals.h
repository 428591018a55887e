#pragma once
// The interval-trend and bar-hole logs of one memory image: ReadBinaryLog walks the interval ring page
// by page through headers, data sections and trailers, makes one clsInterval per header and writes the
// samples into each log's trend file.

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

#include "core/IntervalRing.h"

#include "records/LogCollection.h"
#include "records/LogStore.h"
#include "records/clsInterval.h"

class clsIntervals : public records::LogCollection<clsInterval> {
public:
    // True when the walk ended normally; False when the ring holds nothing or the image cannot be read.
    // The ring is decoded once (core/IntervalRingUnits.h): its range, its seam and the walk all go by
    // that decode, and the walk reads each unit only as what the instrument writes for its log
    // (records/IntervalUnits.h): a log header, a data section's mark, a data record of a gas the header
    // lists in a run of one or more, a trailer, or FFh to the end of the page. Whatever is none of them
    // is named in FailLine (records/Damage.h), one line a stretch: a damaged record among whole ones is
    // passed over and the records after it are still checked; any other damage ends the log it struck, and
    // the walk goes on at the next log header, so no log takes another's records. A log in which damage
    // was named (a record, its header's fields or date or log number, its trailer) is not stored at all
    // and is listed unstored: what a damaged read stored would count as stored, and the next sound read
    // could not mend it. So is a log that ran without its trailer up to a unit the walk names, a header
    // that fails its own checks among them (a section's mark whose first record's kind byte changed reads
    // as one): its end is in question. A header or trailer whose mark or kind byte changed is told by what
    // is laid out after it; a log behind such a header is listed too. A trailer with a summary block of a gas
    // the header does not list, or a second one for a gas, is named and its log not stored. A ring with no
    // page blank throughout (written round) is walked from its oldest surviving header round the ring's end
    // back to it: what lies after the newest log is the tail of the log it wrote over and passes without a
    // word, save where it begins with a mark that begins no unit: a header cut as the instrument wrote it,
    // named as between logs. Where the newest log ends, and which logs cannot be told whole, comes with the
    // range (core/IntervalRing.h): a newest log without its trailer that stopped where the ring shows it is
    // stored without a summary; a log whose end the ring's witnesses dispute or cannot tell is named and not
    // stored. A log whose samples or events fall past 9999-12-31 is marked Error, its trend file (when this
    // walk made it and no other log shares it) removed and a line put in FailLine; a log whose trend file
    // another stored log owns is marked Error and its records passed over. After these, and after a header or
    // trailer that runs over its page, the walk goes on but ends False. Lets the message loop run every few
    // milliseconds of work.
    bool ReadBinaryLog(const QString& fpath) override;
    // The read of the ring the walk reads instead of the file's bytes: the download's, decoded once
    // when it was read (the first read, or what the later read saw grow).
    void ReadRingInHand(std::shared_ptr<const modBinaryDump::RingInHand> ring) {
        m_ringInHand = std::move(ring);
    }

    // The connection the last walk opened to look up stored logs, for storing them too (one connection an
    // import): nullptr when it was to another database file or none is there.
    platform::Database* sharedDatabase(const QString& path);

    // The logs stored before whose trend file was not whole on the disk and that the last walk wrote
    // again, or whose row held less than the walk read and that its store replaced, each once.
    std::vector<records::RewrittenLog> WrittenAgain() const;

    // How much work runs between two turns of the message loop.
    static constexpr int kYieldEveryMs = 8;
    static constexpr unsigned kStepsPerClockLook = 64;

private:
    class Walk;
    void yieldNow(QElapsedTimer& sinceYield);
    // Marks the log (its header at `place`) damaged and names it; true when its trend file is its
    // alone to take away.
    bool dropDamagedLog(clsInterval& log, const char* why, qint64 place);
    // Marks the log damaged and lists it unstored, its damage named by the walk at its place; true
    // when its trend file is its alone to take away.
    bool keepDamagedLog(clsInterval& log, qint64 place);
    // A header whose mark or kind byte changed at `at` of the ring (`page` its page's bytes, `header`
    // its fields as the decode laid them out): its log is listed unstored, with what of its header can
    // be read.
    void leaveDamagedHeader(QByteArrayView page, qint32 at, const modBinaryDump::RingHeaderFields& header);
    bool trendFileShared(const clsInterval& log) const;
    void refuseLog(clsInterval& log);
    // The log goes on the list of those not stored, with why.
    void leaveUnstored(const clsInterval& log, records::UnstoredWhy why, qint64 place);
    std::optional<records::DatabaseOnce> m_database;  // the import's one connection
    std::shared_ptr<const modBinaryDump::RingInHand> m_ringInHand;
    bool m_reading = false;
    bool m_refused = false;  // a log of this walk was refused its trend file
};
