#include "records/clsIntervals.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <exception>
#include <stdexcept>

#include "core/modBinaryDump.h"
#include "core/modTrendFile.h"
#include "platform/Trace.h"

namespace bd = modBinaryDump;

namespace {

bool isMark(const QByteArray& bytes, int st) {
    return bd::ByteAt(bytes, st) == bd::kMarkByte && bd::ByteAt(bytes, st + 1) == bd::kMarkByte;
}

bool isHeaderKind(quint8 kind) {
    return kind == 0x00 || kind == 0x40;
}

bool isTrailerKind(quint8 kind) {
    return (kind >= 0x20 && kind <= 0x25) || (kind >= 0x60 && kind <= 0x65);
}

// A ring without a blank page has been written round: its first page may continue a log whose
// header the instrument wrote over, so what lies before the walk's first header is no damage.
bool ringHasBlankPage(const QByteArray& image) {
    for (qint32 a = bd::kIntervalStart; a <= bd::kIntervalLastPage; a += bd::kPageSize)
        if (records::AllErased(bd::ReadDumpBytes(image, a, 4))) return true;
    return false;
}

}  // namespace

void clsIntervals::yieldNow(QElapsedTimer& sinceYield) {
    if (sinceYield.elapsed() < kYieldEveryMs) return;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    sinceYield.restart();
}

bool clsIntervals::ReadBinaryLog(const QString& fpath) {
    // The message loop runs during the walk; a second walk of the same collection must not start inside it.
    if (m_reading) return false;
    QByteArray image;
    if (!bd::LoadDump(fpath, &image)) return false;
    const bd::RingRange range = bd::FindIntervalTrendRange(image);
    if (range.start == -1 || range.mode == 0) return false;
    m_reading = true;
    m_refused = false;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_reading};

    int mode = range.mode;
    qint32 pos = range.start;
    int st = 0;
    int blank = 0;
    // The first read begins at start, which may lie inside its page: it ends with that page, so the
    // next page is read once, whole, by the page step instead of also from this read's tail.
    QByteArray bytes = bd::ReadDumpBytes(image, pos, bd::kPageSize - pos % bd::kPageSize);
    qint32 bytesAt = pos;  // the image address of bytes[0]
    Ptr log;            // the log whose header was read last
    bool open = false;  // its trailer not yet read
    bool inHeader = false;
    // Trend files this walk brought into being, with the log that did: a damaged log's own file is
    // taken away again, as nothing will ever read it.
    QHash<QString, clsInterval*> created;
    QElapsedTimer sinceYield;
    sinceYield.start();
    auto nextPage = [&] {
        const bool more = bd::NextDumpPage(image, mode, range.end, pos, st, bd::kPageSize, bytes, blank);
        bytesAt = pos;
        return more;
    };
    // Where a mark should begin something and none does, or a section or trailer comes with no log
    // open, the log it belonged to is lost: one line for it, none for the rest of its bytes, until
    // the next header.
    bool lost = !ringHasBlankPage(image);
    auto damage = [&](const char* what) {
        if (!lost) addDamage(records::kIntervalPage, bytesAt + st, what);
        lost = true;
    };

    try {
        for (;;) {
            if (isMark(bytes, st)) {
                const quint8 kind = bd::ByteAt(bytes, st + 4);
                if (isHeaderKind(kind)) {
                    log = itemOrAdd(records::ImageKey(pos));
                    log->setInstrument(Instruments());
                    log->ClearDatas();
                    const qint32 headerAt = bytesAt + st;
                    inHeader = true;
                    log->SetHeader(bytes, st);
                    inHeader = false;
                    open = true;
                    lost = false;
                    if (records::IsBadDate(log->Header().Dates))
                        addDamage(records::kIntervalPage, headerAt, records::kBadDateStored);
                } else if (isTrailerKind(kind) && open) {
                    log->SetTrailer(bytes, st);
                    open = false;
                } else if (!isTrailerKind(kind) && open) {
                    // A data section: records from mark + 2 up to the next mark, across pages.
                    modTrendFile::TrendFileWriter trendFile;
                    const QString trendPath = log->TrendFilePath();
                    // A file that another stored log owns is never written over: this log's records
                    // are passed over instead.
                    bool barred = false;
                    if (!created.contains(trendPath)) {
                        const bool existed = QFile::exists(trendPath);
                        barred = log->TrendFileOfAnotherLog();
                        if (!barred && !existed) {
                            created.insert(trendPath, log.get());
                            log->setMadeTrendFile(true);
                        }
                    } else if (clsInterval* maker = created.value(trendPath); maker != log.get()) {
                        maker->setMadeTrendFile(false);  // two logs' file is neither's to take away
                    }
                    if (barred)
                        refuseLog(*log);
                    else if (!trendFile.open(trendPath))
                        throw std::runtime_error("cannot open the trend file");
                    st += 2;
                    bool walkOn = true;
                    while (!isMark(bytes, st)) {
                        if (barred)
                            st += 4;  // the record's size, as SetData consumes it
                        else
                            log->SetData(bytes, st, trendFile);
                        if (st >= bytes.size() || bd::ByteAt(bytes, st) == bd::kErased) {
                            if (!nextPage()) {
                                walkOn = false;
                                break;
                            }
                        }
                        yieldNow(sinceYield);
                    }
                    if (!trendFile.close()) throw std::runtime_error("cannot write the trend file");
                    if (!walkOn) return !m_refused;
                } else {
                    // A trailer or data section with no log open: the rest of its page is passed over.
                    damage(isTrailerKind(kind) ? records::kTrailerWithNoLog : records::kSectionWithNoLog);
                    if (!nextPage()) return !m_refused;
                }
            } else {
                if (!records::AllErased(bytes, st)) damage(records::kNoRecordMark);
                if (!nextPage()) return !m_refused;
            }
            pos -= pos % bd::kPageSize;
            if (st >= bytes.size() || bd::ByteAt(bytes, st) == bd::kErased) {
                if (!records::AllErased(bytes, st)) damage(records::kNoRecordMark);
                if (!nextPage()) return !m_refused;
            }
            yieldNow(sinceYield);
        }
    } catch (const records::DamagedLogError& e) {
        dropDamagedLog(*log, created.value(log->TrendFilePath()) == log.get(), e.what());
        return false;
    } catch (const std::exception& e) {
        qCWarning(lcCaught) << "interval trend walk ended:" << e.what();
        // A header cut by its page end cannot name its log truly: that log is never stored.
        if (inHeader && log) log->setError(true);
        return false;
    }
}

void clsIntervals::refuseLog(clsInterval& log) {
    if (log.Error()) return;  // one line per log, not one per data section
    log.setError(true);
    m_refused = true;
    addFailLine(QStringLiteral("Interval Trend log %1 not stored: its trend file belongs to another log")
                    .arg(log.Header().Names));
}

void clsIntervals::dropDamagedLog(clsInterval& log, bool madeItsTrendFile, const char* why) {
    log.setError(true);
    const QString path = log.TrendFilePath();
    bool shared = false;
    for (const auto& [key, other] : *this)
        shared = shared || (other.get() != &log && other->TrendFilePath() == path);
    if (madeItsTrendFile && !shared) QFile::remove(path);
    const QString line = QStringLiteral("Interval Trend log %1 damaged, not stored: %2")
                             .arg(log.Header().Names, QString::fromUtf8(why));
    addFailLine(line);
}
