#pragma once
// The alarm-trend logs of one memory image: ReadBinaryLog walks the ring of ten 3000h blocks, makes
// one clsAlarm per block that begins with a log header and writes its 720 samples into its trend file.

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

#include "records/LogCollection.h"
#include "records/LogStore.h"
#include "records/clsAlarm.h"

class clsAlarms : public records::LogCollection<clsAlarm> {
public:
    // True when the walk ran to its end; False when the ring holds no log, the image cannot be read or
    // a log is malformed (its log is marked Error so it is never stored, and listed in Unstored; the
    // logs before it are kept). A ring block in use (first four bytes not all FFh) that does not begin
    // with the record mark holds no log to list: named in FailLine (records/Damage.h). Every log in
    // which damage is named is marked Error, writes no trend file, is listed in Unstored and the walk
    // goes on: a block word that names a block the instrument never keeps its samples in (past the
    // ring, another log's block, an erased block, a block another header names too), a header kind
    // byte neither 00h nor 40h, a header dated with bytes that form no date, two headers with one date
    // and identity (both: which was changed cannot be told), a header's gas blocks not as the instrument
    // writes them (records::HeaderGasDamage), or a sample that sets the mask bit of a gas the header
    // has no block for with a word neither a marker nor 0 (which gas a value belongs to, or its scale,
    // cannot be told). A log whose trend file belongs to another stored log is marked Error, its file
    // left as it is, named in FailLine and listed; the walk goes on and ends with False. A trend file
    // that cannot be written lists its log and ends the walk with modTrendFile::TrendFileError.
    bool ReadBinaryLog(const QString& fpath) override;
    // The logs stored before whose trend file was not whole on the disk, written again by this read and
    // not struck since.
    std::vector<records::RewrittenLog> WrittenAgain() const;
    // The connection the last walk looked its logs up on, when it is to the database at path: the
    // store of its logs goes on through it rather than open the database again.
    platform::Database* sharedDatabase(const QString& path);

private:
    // A line in FailLine for every ring block in use that does not begin with the record mark, and for
    // every header whose kind byte is none the instrument writes.
    void reportDamagedHeads(const QByteArray& image);
    // False when the log's trend file belongs to another stored log (nothing written). files: how many
    // headers of the ring name each trend file; a log whose file another header names too is damage
    // (named, marked Error, nothing written). db: the walk's one connection for its lookups.
    bool parseLog(const QByteArray& image, const QByteArray& headerBlock, qint32 address, int sampleBlock,
                  const QHash<QString, int>& files, records::DatabaseOnce& db);
    // The log at address not stored: marked Error and listed with why.
    void leaveDamaged(clsAlarm& log, qint32 address,
                      records::UnstoredWhy why = records::UnstoredWhy::Damaged);
    // A log whose read failed part way: the part of a trend file it made taken away, and left.
    void dropUnread(clsAlarm& log, bool madeFile, qint32 address, records::UnstoredWhy why);

    std::optional<records::DatabaseOnce> m_database;  // the import's one connection
};
