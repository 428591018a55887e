#pragma once
// Trend files: one per interval trend, bar-hole measurement or alarm trend, under
// <DataFolder>/<yy>/<mm>/<log name>.Dat. A plain run of 28-byte little-endian records without a
// header: the record's date-time (double) and one single per gas 1..5. A value 0 is stored as
// -100, because bytes never written read as 0, which means no data (-101).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "platform/OleDate.h"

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

// Creates <dataFolder>/<yy> and <dataFolder>/<yy>/<mm> when missing; false when the FolderID is
// not "mm/yy" or a folder could not be made.
bool MakeTrendFolders(const QString& dataFolder, const QString& folderId);
bool MakeTrendFolders(const QString& folderId);  // under modMain::DataFolder

// One whole record with its values mapped back.
struct TrendRecord {
    platform::OleDate date = 0.0;
    std::array<float, kGasCount> values{kNoData, kNoData, kNoData, kNoData, kNoData};
};
// The records of a trend file (file length / 28, at most maxRecords when that is not negative) up to
// the first damaged one: a record whose date is no calendar date (platform::isCalendarDate) or whose
// value is not a number or infinite, which nothing the program writes holds. *damaged tells whether
// such a record ended the read. Nothing when the file cannot be opened.
std::optional<std::vector<TrendRecord>> ReadTrendRecords(const QString& path, qint32 maxRecords = -1,
                                                         bool* damaged = nullptr);

// Writes one trend file through a single open file and an in-memory cache of its records, so a
// parse that writes thousands of values per log makes a few large writes instead of one small
// write per value. Same rules as WriteTrendValue: an existing file is written over record by
// record and keeps its length when longer; a gap reads as zeros. Written at flush() and close()
// (and when the cache grows large); the destructor closes and ignores errors.
class TrendFileWriter {
public:
    TrendFileWriter() = default;
    ~TrendFileWriter();
    TrendFileWriter(const TrendFileWriter&) = delete;
    TrendFileWriter& operator=(const TrendFileWriter&) = delete;

    // Opens the file for reading and writing, creating it when missing.
    bool open(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }

    // Record n (1-based), gas 1..5. False once a write has failed.
    bool writeValue(qint32 n, int gas, float value, platform::OleDate date);

    bool flush();
    // Flushes and closes; false when any write failed.
    bool close();
    QString errorString() const { return m_error; }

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
    bool fail(const QString& what);

    QFile m_file;
    qint64 m_fileSize = 0;
    std::map<qint64, Chunk> m_chunks;
    bool m_failed = false;
    QString m_error;
};

}  // namespace modTrendFile
