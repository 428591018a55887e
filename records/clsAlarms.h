#pragma once
// The alarm-trend logs of one memory image: ReadBinaryLog walks the ring of ten 3000h blocks, makes
// one clsAlarm per block that begins with a log header and writes its 720 samples into its trend file.

#include <QHash>
#include <QString>

#include "records/LogCollection.h"
#include "records/clsAlarm.h"

class clsAlarms : public records::LogCollection<clsAlarm> {
public:
    // True when the walk ran to its end; False when the ring holds no log, the image cannot be read or
    // a log is malformed (its log is marked Error so it is never stored; the logs before it are kept).
    // A log whose block word names a block the instrument never keeps its samples in (past the ring,
    // another log's block, an erased block, a block another header names too) is damage: passed over,
    // named in FailLine (records/Damage.h), and the walk goes on. A log whose trend file belongs to another
    // stored log is marked Error, its file left as it is, and named in FailLine; the walk goes on and ends
    // with False. A ring block in use (first four bytes not all FFh) that does not begin with the record
    // mark, a header whose kind byte is neither 00h nor 40h (its log read as any other), and a header
    // dated with bytes that form no date (stored as 1900-01-01), and a header with the date and
    // identity of a log read before it in the walk (not stored), are damage: each is named in
    // FailLine, and the walk goes on. So is a log whose header lists a gas slot twice, or one of
    // whose samples sets the mask bit of a gas the header has no block for with a word neither a
    // marker nor 0 (which gas a value belongs to, or its scale, cannot be told): named, marked Error,
    // no trend file written.
    bool ReadBinaryLog(const QString& fpath) override;

private:
    // A line in FailLine for every ring block in use that does not begin with the record mark, and for
    // every header whose kind byte is none the instrument writes.
    void reportDamagedHeads(const QByteArray& image);
    // False when the log's trend file belongs to another stored log (nothing written). written: the
    // trend files this walk wrote, with the log that did; a log whose file another log of the walk
    // wrote is damage (named, marked Error, nothing written).
    bool parseLog(const QByteArray& image, const QByteArray& headerBlock, qint32 address, int sampleBlock,
                  QHash<QString, clsAlarm*>& written);
};
