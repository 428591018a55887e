#include "records/clsAlarms.h"

#include <QFile>
#include <QHash>

#include <array>
#include <exception>
#include <stdexcept>

#include "core/modBinaryDump.h"
#include "core/modMain.h"
#include "core/modTrendFile.h"
#include "platform/Database.h"
#include "platform/Trace.h"
#include "records/LogStore.h"
#include "records/LogType.h"

namespace bd = modBinaryDump;

namespace {

qint32 blockAddress(int block) {
    return bd::kAlarmTrendStart + block * bd::kAlarmBlockSize;
}

// How many headers of the ring name each ring block as the one holding their samples.
std::array<int, bd::kAlarmBlockCount> namingHeaders(const QByteArray& image) {
    std::array<int, bd::kAlarmBlockCount> named{};
    for (int k = 0; k < bd::kAlarmBlockCount; ++k) {
        const QByteArray head = bd::ReadDumpBytes(image, blockAddress(k), bd::kHeaderKindOffset);
        if (!bd::MarkAt(head, 0)) continue;
        const quint16 word = bd::WordAt(head, 2);
        if (word < bd::kAlarmBlockCount) ++named[word];
    }
    return named;
}

// What is wrong with the block word of the header that begins ring block own, or nullptr. The
// instrument keeps a log's samples in a block of the ring that holds them and no other log: its own
// block, or one no header begins, not erased, that no other header names. Any other word would store
// the log with another log's samples, or with none.
const char* blockWordDamage(const QByteArray& image, int own, quint16 word,
                            const std::array<int, bd::kAlarmBlockCount>& named) {
    if (word >= bd::kAlarmBlockCount) return records::kBlockWordPastRing;
    if (word == own) return nullptr;
    const QByteArray block = bd::ReadDumpBytes(image, blockAddress(word), bd::kAlarmBlockSize);
    if (bd::MarkAt(block, 0)) return records::kBlockWordOtherHeader;
    if (records::AllErased(block)) return records::kBlockWordErased;
    if (named[word] > 1) return records::kBlockWordShared;
    return nullptr;
}

// What of the log's gases is not as the instrument writes it, or nullptr: a gas block the
// instrument never writes so (records::HeaderGasDamage: a second block for a slot, a tag changed on
// the line, reads one gas with another's decimals and leaves the other without its block; decimals or
// a unit code no gas has), or a sample of a gas the header has no block for
// (clsAlarm::SampleOfUnlistedGas: a tag moved to another slot leaves its own gas so). Either way which
// gas a value belongs to, or its scale, cannot be told.
const char* gasDamage(const clsAlarm& log, const QByteArray& headerBlock, const QByteArray& samples) {
    if (const records::HeaderDamage header =
            records::HeaderGasDamage(headerBlock, 0, records::HeaderKind::AlarmTrend))
        return header.what;
    for (int k = 0, q = bd::kAlarmSampleOffset; k < bd::kAlarmSampleCount; ++k, q += bd::kAlarmSampleSize)
        if (log.SampleOfUnlistedGas(samples, q)) return records::kSampleOfUnlistedGas;
    return nullptr;
}

// What of a log read with its header is damaged, or nullptr: a date no calendar holds (the instrument
// dates every header; stored, the log would be named after a day it never had and stored again under
// its own), or its gases (gasDamage).
const char* logDamage(const clsAlarm& log, const QByteArray& headerBlock, const QByteArray& samples) {
    if (records::IsBadDate(log.Header().Dates)) return records::kBadDate;
    return gasDamage(log, headerBlock, samples);
}

// The header of a log at the start of its block, as far as it reads: the log's identity for the
// person to be told of it when it cannot be stored.
records::LogHeader headerIn(const QByteArray& block) {
    records::LogHeader header;
    int pos = 0;
    try {
        records::ReadLogHeader(block, pos, records::HeaderKind::AlarmTrend, header);
    } catch (const std::exception&) {
        // What was read of it names the log.
    }
    return header;
}

// How many headers of the ring whose logs the walk reads (a block word the instrument writes) name
// each trend file, by its path.
QHash<QString, int> trendFilesNamed(const QByteArray& image,
                                    const std::array<int, bd::kAlarmBlockCount>& named) {
    QHash<QString, int> out;
    for (int k = 0; k < bd::kAlarmBlockCount; ++k) {
        const QByteArray block = bd::ReadDumpBytes(image, blockAddress(k), bd::kAlarmBlockSize);
        if (!bd::MarkAt(block, 0) || blockWordDamage(image, k, bd::WordAt(block, 2), named)) continue;
        const records::LogHeader header = headerIn(block);
        ++out[modTrendFile::TrendFilePath(header.FolderID, header.Names)];
    }
    return out;
}

}  // namespace

bool clsAlarms::ReadBinaryLog(const QString& fpath) {
    QByteArray image;
    if (!bd::LoadDump(fpath, &image)) return false;
    reportDamagedHeads(image);
    const bd::RingRange range = bd::FindAlarmTrendRange(image);
    if (range.start == -1 || range.mode == 0) return false;
    const auto named = namingHeaders(image);

    qint32 p = range.start;
    bool wrapping = range.mode == 3;
    bool allWritten = true;
    const QHash<QString, int> files = trendFilesNamed(image, named);
    // One connection, and its statements prepared once, for every log's lookups and then their store:
    // opening the database costs more than a log's lookups do.
    records::DatabaseOnce& database = m_database.emplace(modMain::DatabasePath);
    records::PreparedStatements prepared(database);
    // The ring holds ten blocks: no walk of it can take more steps than twice that.
    for (int guard = 0; guard < 2 * bd::kAlarmBlockCount + 2; ++guard) {
        const QByteArray block = bd::ReadDumpBytes(image, p, bd::kAlarmBlockSize);
        if (bd::MarkAt(block, 0)) {
            // The header's block word names the ring block that holds the samples. A word the
            // instrument never writes costs that one log, named; the logs after it are still read.
            const quint16 sampleBlock = bd::WordAt(block, 2);
            const int own = (p - bd::kAlarmTrendStart) / bd::kAlarmBlockSize;
            if (const char* damage = blockWordDamage(image, own, sampleBlock, named)) {
                addDamage(records::kAlarmTrendBlock, p, damage);
                leaveUnstored(records::UnstoredLog::Of(records::kTypeAlarmTrend, headerIn(block),
                                                       records::UnstoredWhy::Damaged, p));
            } else {
                try {
                    allWritten = parseLog(image, block, p, sampleBlock, files, database) && allWritten;
                } catch (const modTrendFile::TrendFileError&) {
                    throw;  // the import names the file and the cause
                } catch (const std::exception& e) {
                    qCWarning(lcCaught) << "alarm trend log at" << p << "not read:" << e.what();
                    return false;
                }
            }
        }
        if (wrapping) {
            if (p >= bd::kAlarmLastBlock) {
                p = bd::kAlarmTrendStart;
                wrapping = false;
            } else {
                p += bd::kAlarmBlockSize;
            }
            continue;
        }
        if (p >= range.end) return allWritten;
        p += bd::kAlarmBlockSize;
    }
    return false;
}

void clsAlarms::reportDamagedHeads(const QByteArray& image) {
    // Each log begins a block with its header; the samples of a log kept in another block start at
    // 180h and leave that block's first bytes erased. A block in use whatever the walk's span is
    // damage: its log, if it held one, is lost. A header with a kind byte the instrument never writes
    // is still read (the mark makes it one), and named.
    // Only the blocks the file holds: what lies past a cut file's end is no byte of the memory.
    for (qint32 a = bd::kAlarmTrendStart; a <= bd::kAlarmLastBlock && a + 4 <= image.size();
         a += bd::kAlarmBlockSize) {
        const QByteArray head = bd::ReadDumpBytes(image, a, bd::kHeaderKindOffset + 1);
        if (records::AllErased(head.first(4))) continue;
        if (!bd::MarkAt(head, 0))
            addDamage(records::kAlarmTrendBlock, a, records::kNoLogHeader);
        else if (!bd::IsHeaderKind(quint8(head[bd::kHeaderKindOffset])))
            addDamage(records::kAlarmTrendBlock, a, records::kUnknownHeaderKind);
    }
}

void clsAlarms::leaveDamaged(clsAlarm& log, qint32 address, records::UnstoredWhy why) {
    log.setError(true);
    leaveUnstored(records::UnstoredLog::Of(records::kTypeAlarmTrend, log.Header(), why, address));
}

bool clsAlarms::parseLog(const QByteArray& image, const QByteArray& headerBlock, qint32 address,
                         int sampleBlock, const QHash<QString, int>& files, records::DatabaseOnce& db) {
    const Ptr log = itemOrAdd(records::ImageKey(address));
    log->setInstrument(Instruments());
    log->ClearDatas();
    log->setSamplesWrittenAgain(false);
    bool madeFile = false;
    try {
        int pos = 0;
        log->SetHeader(headerBlock, pos);
        const QByteArray samples = bd::ReadDumpBytes(
            image, bd::kAlarmTrendStart + qint64(sampleBlock) * bd::kAlarmBlockSize, bd::kAlarmBlockSize);
        // Damage named in the log: it is not stored and nothing is written, so a copy stored before
        // keeps its samples, and a later sound read stores it whole (stored as read, it would count as
        // stored for good). Its kind byte was named with the ring's heads.
        if (!bd::IsHeaderKind(quint8(headerBlock[bd::kHeaderKindOffset]))) {
            leaveDamaged(*log, address);
            return true;
        }
        if (const char* damage = logDamage(*log, headerBlock, samples)) {
            addDamage(records::kAlarmTrendBlock, address, damage);
            leaveDamaged(*log, address);
            return true;
        }
        // The instrument dates each alarm trend apart: of two headers with one date and identity, one
        // was changed on the line and which cannot be told. Either would write over the other's samples
        // and be taken for it when stored, so neither is.
        if (files.value(log->TrendFilePath()) > 1) {
            addDamage(records::kAlarmTrendBlock, address, records::kDatedAsAnotherLog);
            leaveDamaged(*log, address);
            return true;
        }
        // Once the database failed a log, the logs after it are not stored either, and it is not asked
        // again (another program holding it would cost each log its wait).
        if (!DatabaseFailure().isEmpty()) {
            log->setError(true);
            leaveUnstoredForDatabase(*log, DatabaseFailure());
            return false;
        }
        if (log->TrendFileOfAnotherLog(db)) {
            addFailLine(QStringLiteral("Alarm Trend log %1 not stored: its trend file belongs to another log")
                            .arg(log->Header().Names));
            leaveDamaged(*log, address, records::UnstoredWhy::FileTaken);
            return false;
        }
        // A log stored whole is never written again: a download with nothing new writes no file and
        // needs no room. A file a power cut left short, or a disk that lost writes left as zeros, is not
        // whole: this read writes it again beside it, and its store puts it in the file's place inside
        // the log's savepoint, as an interval log's (an undone store leaves the old file as it was).
        const QString path = log->TrendFilePath();
        const clsAlarm::StoredCopy stored = log->StoredSamples(db);
        if (stored == clsAlarm::StoredCopy::Whole) return true;
        const bool replacing = stored == clsAlarm::StoredCopy::NotWhole;
        log->setSamplesWrittenAgain(replacing);
        modTrendFile::TrendFileWriter trendFile;
        madeFile = !replacing && !QFile::exists(path);
        log->setMadeTrendFile(madeFile);
        if (!trendFile.open(path)) throw trendFile.error();
        int q = bd::kAlarmSampleOffset;
        for (int k = 1; k <= bd::kAlarmSampleCount; ++k)
            log->SetData(samples, q, trendFile, k - 1 - clsAlarm::kSamplesBefore);
        if (!replacing) {
            if (!trendFile.close()) throw trendFile.error();
        } else if (auto finished = trendFile.finishBeside()) {
            log->setReplacementFile(std::move(finished));
        } else {
            throw trendFile.error();
        }
        return true;
    } catch (const modTrendFile::TrendFileError&) {
        // The import names the file and the cause; the log is listed, and the part of a file it made
        // taken away.
        dropUnread(*log, madeFile, address, records::UnstoredWhy::FileNotWritten);
        throw;
    } catch (const platform::DatabaseError& e) {
        // A lookup the database failed: no damage in the memory. The import names the database and the
        // cause; the walk goes on to list the logs after it.
        if (madeFile) records::TakeAwayTrendFile(log->TrendFilePath());
        log->setError(true);
        leaveUnstoredForDatabase(*log, QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        dropUnread(*log, madeFile, address, records::UnstoredWhy::Damaged);
        throw;
    }
}

void clsAlarms::dropUnread(clsAlarm& log, bool madeFile, qint32 address, records::UnstoredWhy why) {
    // A log that could not be read whole must not be stored, nor the part of a file it made kept.
    if (madeFile) records::TakeAwayTrendFile(log.TrendFilePath());
    leaveDamaged(log, address, why);
}

platform::Database* clsAlarms::sharedDatabase(const QString& path) {
    return m_database && m_database->path() == path ? m_database->get() : nullptr;
}

std::vector<records::RewrittenLog> clsAlarms::WrittenAgain() const {
    std::vector<records::RewrittenLog> out;
    for (const auto& [key, log] : *this)
        if (log->SamplesWrittenAgain() && !log->Error())
            out.push_back({records::kTypeAlarmTrend, log->Header().SerialNo, log->Header().Dates, false});
    return out;
}
