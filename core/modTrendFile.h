#pragma once
// Trend files: one per interval trend, bar-hole measurement or alarm trend, under
// <DataFolder>/<yy>/<mm>/<log name>.Dat. A plain run of 28-byte little-endian records without a
// header: the record's date-time (double) and one single per gas 1..5. A value 0 is stored as
// -100, because bytes never written read as 0, which means no data (-101).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/OleDate.h"
#include "platform/ReplacementFile.h"

class QIODevice;

namespace modTrendFile {

inline constexpr int kRecordSize = 28;
inline constexpr int kGasCount = 5;
inline constexpr float kStoredZero = -100.0f;
inline constexpr float kNoData = -101.0f;

// The value as the file holds it: 0 becomes -100, every other value (codes included) unchanged.
float ToStoredValue(float value);
// The value a stored single stands for: 0 (never written) is -101, exactly -100 is 0.
float FromStoredValue(float stored);

// Writes the date-time of record n (1-based) and, for gas 1..5, the value (0 as -100). Writing
// beyond the end lengthens the file with zeros to a whole record n, so the file length always
// counts every record written. False on a write error.
bool WriteTrendValue(qint32 n, QIODevice& file, int gas, float value, platform::OleDate date);
// The value of gas 1..5 in record n, mapped back (0 -> -101, -100 -> 0); a record beyond the end
// of the file reads as never written (-101).
float ReadTrendValue(qint32 n, QIODevice& file, int gas);

// ---- What the writers leave
// Every write ends the file on a whole record: WriteTrendValue pads the file to the end of the record
// it writes, TrendFileWriter writes whole records and leaves a gap as zeros. A file of n records
// written whole is therefore exactly n x 28 bytes long; any other length (a file cut a few bytes into
// its last record) is not one the writers left.
constexpr qint64 TrendFileLength(qint32 records) {
    return qint64(records) * kRecordSize;
}
// The records a file of that length counts for its log's head row: length / 28, halves to even
// (exact for every length TrendFileLength gives).
qint32 TrendRecordsOf(qint64 length);

// One record as its bytes hold it: its date and the five singles as stored (0 where never written).
struct StoredRecord {
    platform::OleDate date = 0.0;
    std::array<float, kGasCount> stored{};
};
// Record n (from 1) of an open trend file; nothing when the file holds no whole record n.
std::optional<StoredRecord> ReadStoredRecord(QIODevice& file, qint32 n);
// True when the record is one a sample's write leaves: a calendar date, every value a number, and at
// least one value written (the sample's own; 0 is stored as -100). Zeros throughout, what a lost
// write leaves, are not.
bool WrittenBySample(const StoredRecord& record);

// The text with every "*" replaced by "_".
QString StarToUnderscore(const QString& text);

// Removes the folder and everything in it; failures are ignored (a folder that resists stays).
void DeleteFolderTree(const QString& folderPath);

// <dataFolder>/<yy>/<mm>/<names>.Dat for a FolderID "mm/yy". The log name passes through the
// shared path-name routine, which escapes "*" like the other characters a file name cannot hold
// (one name, one file), and the result must lie inside dataFolder; an empty text when the
// FolderID is not "mm/yy" (two digits each) or the path would leave the data folder.
QString TrendFilePath(const QString& dataFolder, const QString& folderId, const QString& names);
QString TrendFilePath(const QString& folderId, const QString& names);  // under modMain::DataFolder

// One whole record with its values mapped back.
struct TrendRecord {
    platform::OleDate date = 0.0;
    std::array<float, kGasCount> values{kNoData, kNoData, kNoData, kNoData, kNoData};
};
// The records of a trend file (file length / 28, at most maxRecords when that is not negative) up to
// the first damaged one: a record no sample wrote (WrittenBySample: a date that is no calendar date, a
// value not a number or infinite, or zeros throughout), which nothing the program writes holds. *damaged
// tells whether such a record ended the read. Nothing when the file cannot be opened.
std::optional<std::vector<TrendRecord>> ReadTrendRecords(const QString& path, qint32 maxRecords = -1,
                                                         bool* damaged = nullptr);

// A trend file that could not be written: which step failed, on which file or folder, and why.
enum class TrendFileStep { Open, Write, Sync };
struct TrendFileFailure {
    TrendFileStep step = TrendFileStep::Write;
    QString path;
    int error = 0;  // errno
};

// Thrown where a trend file cannot be opened or written: the log it belongs to is not stored, and
// the import names the file and the cause.
class TrendFileError : public std::runtime_error {
public:
    explicit TrendFileError(TrendFileFailure failure);
    const TrendFileFailure& failure() const { return m_failure; }

private:
    TrendFileFailure m_failure;
};

// The user's line for a failure, e.g. "Cannot write Data/26/02/x.Dat: no space left on the disk":
// the path under the data location, the cause in words of the interface language.
QString FailureText(const TrendFileFailure& failure);

// Creates <dataFolder>/<yy> and <dataFolder>/<yy>/<mm> when missing; false when the FolderID is
// not "mm/yy" (EINVAL) or a folder could not be made, with the failure when asked. A folder made is
// synced with the trend files.
bool MakeTrendFolders(const QString& dataFolder, const QString& folderId,
                      TrendFileFailure* failure = nullptr);
bool MakeTrendFolders(const QString& folderId, TrendFileFailure* failure = nullptr);  // under DataFolder

// A trend file written whole and left beside its place (TrendFileWriter::finishBeside), for a store
// that decides inside its transaction whether it replaces the file there: putInPlace renames it over
// the place and keeps the old file aside, settle(true) once the transaction committed removes that,
// settle(false) puts the old file back byte for byte. One not put in place is taken away at settle or
// when it goes; one put in place and never settled is put back.
class FinishedTrendFile {
public:
    FinishedTrendFile(platform::ReplacementFile file, QString path)
        : m_file(std::move(file)), m_path(std::move(path)) {}
    // Throws TrendFileError when the rename fails: the place keeps its file.
    void putInPlace();
    void settle(bool committed);

private:
    platform::ReplacementFile m_file;
    QString m_path;
    bool m_placed = false;
};

// Writes one trend file through a single open file and an in-memory cache of its records, so a
// parse that writes thousands of values per log makes a few large writes instead of one small
// write per value. Same rules as WriteTrendValue, on a new file: the records go to a file made new
// beside the target (platform::ReplacementFile), which replaces whatever held the name only when close() has
// written it whole, so no old byte stays past a log's records, a link in the file's place is
// replaced and never written through, and a failed write leaves the old file as it was. A gap reads
// as zeros. Written at flush() and close() (and when the cache grows large); the destructor and
// discard() take the new file away. A file closed here is synced, with its folder, by the next
// SyncWrittenFiles.
class TrendFileWriter {
public:
    TrendFileWriter() = default;
    ~TrendFileWriter();
    TrendFileWriter(const TrendFileWriter&) = delete;
    TrendFileWriter& operator=(const TrendFileWriter&) = delete;

    // Makes the new file for path. False (step Open) when it cannot be made, or when a folder holds
    // the path (EISDIR), which nothing can replace.
    bool open(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_path; }

    // Record n (1-based), gas 1..5. False once a write has failed.
    bool writeValue(qint32 n, int gas, float value, platform::OleDate date);

    bool flush();
    // Flushes, closes, and renames the new file over path; false when any write or the rename failed
    // (the new file is then taken away and path left as it was).
    bool close();
    // Flushes and closes, the new file left beside path for a later decision; nothing (error() tells
    // why) when a write failed, the new file then taken away.
    std::shared_ptr<FinishedTrendFile> finishBeside();
    // Closes without writing what the cache holds and takes the new file away: path stays as it was.
    void discard();
    // The first failure since open, in the system's words.
    QString errorString() const;
    // The first failure since open, as the import tells it.
    TrendFileError error() const { return TrendFileError(m_failure); }

private:
    static constexpr qint64 kChunkRecords = 2048;
    static constexpr qint64 kChunkBytes = kChunkRecords * kRecordSize;
    static constexpr size_t kMaxCachedChunks = 256;  // about 14 MB before an early flush

    struct Chunk {
        QByteArray bytes;  // kChunkBytes, zeros where neither the file nor a write put anything
        qint64 used = 0;   // bytes from the chunk start that the file has or a write reached
        bool dirty = false;
    };

    Chunk& chunkFor(qint64 index);
    bool fail(TrendFileStep step, int error);
    bool failWith(const platform::WriteFailure& failure);

    platform::ReplacementFile m_file;
    QString m_path;
    qint64 m_fileSize = 0;
    std::map<qint64, Chunk> m_chunks;
    // The chunk written last: a log's samples go to one chunk after another.
    Chunk* m_lastChunk = nullptr;
    qint64 m_lastIndex = -1;
    bool m_failed = false;
    TrendFileFailure m_failure;
};

// Every trend file that took its place since the last call (renamed over its name by
// TrendFileWriter::close or FinishedTrendFile::putInPlace), then every folder whose entries changed
// with them (the files' own, and the parents of the folders made), synced to the disk: one sync per
// file and per folder. A file or folder gone since (taken away again) has nothing left to sync. The
// first failure ends the call and is returned; what failed and what was not reached stay for the
// next call. Stored means on disk: an erase of the instrument waits for this.
std::optional<TrendFileFailure> SyncWrittenFiles();

}  // namespace modTrendFile
