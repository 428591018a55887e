#include "records/clsAlarms.h"

#include <QFile>
#include <QHash>

#include <exception>
#include <stdexcept>

#include "core/modBinaryDump.h"
#include "core/modTrendFile.h"
#include "platform/Trace.h"

namespace bd = modBinaryDump;

bool clsAlarms::ReadBinaryLog(const QString& fpath) {
    QByteArray image;
    if (!bd::LoadDump(fpath, &image)) return false;
    reportDamagedHeads(image);
    const bd::RingRange range = bd::FindAlarmTrendRange(image);
    if (range.start == -1 || range.mode == 0) return false;

    qint32 p = range.start;
    bool wrapping = range.mode == 3;
    bool allWritten = true;
    QHash<QString, clsAlarm*> made;  // the trend files this walk brought into being, with their log
    // The ring holds ten blocks: no walk of it can take more steps than twice that.
    for (int guard = 0; guard < 2 * bd::kAlarmBlockCount + 2; ++guard) {
        const QByteArray block = bd::ReadDumpBytes(image, p, bd::kAlarmBlockSize);
        if (bd::MarkAt(block, 0)) {
            // The header's block word names the ring block that holds the samples. A word naming no
            // block of the ring would take its samples from another region or from beyond the image:
            // that one log is passed over, the logs after it are still read.
            const quint16 sampleBlock = bd::WordAt(block, 2);
            if (sampleBlock >= bd::kAlarmBlockCount) {
                skipLog(p, sampleBlock);
            } else {
                try {
                    allWritten = parseLog(image, block, p, sampleBlock, made) && allWritten;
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

void clsAlarms::skipLog(qint32 address, int sampleBlock) {
    const QString line = QStringLiteral("Alarm Trend log at %1 skipped: block word %2 names no ring block")
                             .arg(records::ImageKey(address))
                             .arg(sampleBlock);
    addFailLine(line);
}

bool clsAlarms::parseLog(const QByteArray& image, const QByteArray& headerBlock, qint32 address,
                         int sampleBlock, QHash<QString, clsAlarm*>& made) {
    const Ptr log = itemOrAdd(records::ImageKey(address));
    log->setInstrument(Instruments());
    log->ClearDatas();
    try {
        int pos = 0;
        log->SetHeader(headerBlock, pos);
        if (records::IsBadDate(log->Header().Dates))
            addDamage(records::kAlarmTrendBlock, address, records::kBadDateStored);
        if (log->TrendFileOfAnotherLog()) {
            log->setError(true);
            addFailLine(QStringLiteral("Alarm Trend log %1 not stored: its trend file belongs to another log")
                            .arg(log->Header().Names));
            return false;
        }
        const QByteArray samples = bd::ReadDumpBytes(
            image, bd::kAlarmTrendStart + qint64(sampleBlock) * bd::kAlarmBlockSize, bd::kAlarmBlockSize);
        modTrendFile::TrendFileWriter trendFile;
        const QString path = log->TrendFilePath();
        if (clsAlarm* maker = made.value(path); maker && maker != log.get()) {
            maker->setMadeTrendFile(false);  // two logs' file is neither's to take away
        } else if (!maker && !QFile::exists(path)) {
            made.insert(path, log.get());
            log->setMadeTrendFile(true);
        }
        if (!trendFile.open(path)) throw std::runtime_error("cannot open the trend file");
        int q = bd::kAlarmSampleOffset;
        for (int k = 1; k <= bd::kAlarmSampleCount; ++k)
            log->SetData(samples, q, trendFile, k - 1 - clsAlarm::kSamplesBefore);
        if (!trendFile.close()) throw std::runtime_error("cannot write the trend file");
        return true;
    } catch (...) {
        // A log that could not be read whole must not be stored.
        log->setError(true);
        throw;
    }
}
