#include "core/modTrendFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "core/modMain.h"
#include "platform/SafeName.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"

namespace modTrendFile {

namespace {

void checkArguments(qint32 n, int gas) {
    if (n < 1) throw std::invalid_argument("trend record numbers start at 1");
    if (gas < 1 || gas > kGasCount) throw std::invalid_argument("trend gas numbers run from 1 to 5");
}

qint64 recordOffset(qint32 n) {
    return qint64(n - 1) * kRecordSize;
}

qint64 valueOffset(qint32 n, int gas) {
    return recordOffset(n) + 4 + 4 * gas;
}

void putDouble(char* at, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, at);
}

void putFloat(char* at, float value) {
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, at);
}

double getDouble(const char* at) {
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float getFloat(const char* at) {
    const quint32 bits = qFromLittleEndian<quint32>(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Lengthens the file with zeros up to size: a seek past the end alone leaves the gap unspecified.
bool padTo(QIODevice& file, qint64 size) {
    const qint64 current = file.size();
    if (current >= size) return true;
    if (!file.seek(current)) return false;
    const QByteArray zeros(size - current, '\0');
    return file.write(zeros) == zeros.size();
}

bool writeAt(QIODevice& file, qint64 offset, const char* data, qint64 size) {
    return padTo(file, offset) && file.seek(offset) && file.write(data, size) == size;
}

// "mm/yy" with two digits each gives the month and year folder names.
bool splitFolderId(const QString& folderId, QString* yy, QString* mm) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{2})/([0-9]{2})$"));
    const QRegularExpressionMatch m = pattern.match(folderId);
    if (!m.hasMatch()) return false;
    *mm = m.captured(1);
    *yy = m.captured(2);
    return true;
}

// What SyncWrittenFiles has still to sync: the files opened for writing, then the folders whose
// entries changed with them. Files first, so a folder never names a file whose bytes are not there.
// Trend files are written on the user-interface thread alone.
struct PendingSync {
    std::set<QString> files;
    std::set<QString> folders;
};

PendingSync& pending() {
    static PendingSync p;
    return p;
}

QString folderOf(const QString& path) {
    return QFileInfo(path).path();
}

void noteFileWritten(const QString& path) {
    PendingSync& p = pending();
    p.files.insert(path);
    p.folders.insert(folderOf(path));
}

void noteFolderMade(const QString& folder) {
    PendingSync& p = pending();
    p.folders.insert(folderOf(folder));
}

// Makes the folder and every missing one above it: 0, or the errno of the one that could not be made.
int makeFolder(const QString& folder) {
    if (QFileInfo(folder).isDir()) return 0;
    const QString parent = folderOf(folder);
    if (parent != folder)
        if (const int error = makeFolder(parent)) return error;
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST) return errno;
    if (!QFileInfo(folder).isDir()) return ENOTDIR;  // a file of that name holds the place
    noteFolderMade(folder);
    return 0;
}

// Syncs the first file or folder of the set and takes it out; the failure when its sync fails. One
// gone meanwhile (taken away again) has nothing left to sync.
std::optional<TrendFileFailure> syncFirst(std::set<QString>& set, bool folders) {
    const QString path = *set.begin();
    const int error = platform::syncToDisk(path);
    // A folder on a file system that cannot sync folders (EINVAL) is as much on disk as it gets.
    if (error != 0 && error != ENOENT && !(folders && error == EINVAL))
        return TrendFileFailure{TrendFileStep::Sync, path, error};
    set.erase(set.begin());
    return std::nullopt;
}

// The user's words for a cause.
QString causeText(int error) {
    switch (error) {
        case ENOSPC:
            return modMain::LoadResText(5843);
        case EDQUOT:
            return modMain::LoadResText(5844);
        case EACCES:
        case EPERM:
            return modMain::LoadResText(5845);
        case EROFS:
            return modMain::LoadResText(5846);
        case EIO:
            return modMain::LoadResText(5847);
        case EFBIG:
            return modMain::LoadResText(5848);
        default:
            return modMain::LoadResText(5849, platform::errnoText(error));
    }
}

// The path as the user finds it: under the data location when it lies there.
QString shownPath(const QString& path) {
    const QString& location = modMain::DataLocation;
    if (location.isEmpty() || !platform::isInsideFolder(path, location)) return path;
    return QDir(location).relativeFilePath(path);
}

}  // namespace

float ToStoredValue(float value) {
    return value == 0.0f ? kStoredZero : value;
}

float FromStoredValue(float stored) {
    if (stored == 0.0f) return kNoData;
    if (stored == kStoredZero) return 0.0f;
    return stored;
}

bool WriteTrendValue(qint32 n, QIODevice& file, int gas, float value, platform::OleDate date) {
    checkArguments(n, gas);
    char date8[8];
    putDouble(date8, date);
    char value4[4];
    putFloat(value4, ToStoredValue(value));
    // The file always ends on a whole record, so its length counts every record written.
    return padTo(file, recordOffset(n + 1)) && writeAt(file, recordOffset(n), date8, 8) &&
           writeAt(file, valueOffset(n, gas), value4, 4);
}

float ReadTrendValue(qint32 n, QIODevice& file, int gas) {
    checkArguments(n, gas);
    const qint64 at = valueOffset(n, gas);
    char value4[4] = {0, 0, 0, 0};
    if (at + 4 <= file.size() && file.seek(at)) file.read(value4, 4);
    return FromStoredValue(getFloat(value4));
}

qint32 TrendRecordsOf(qint64 length) {
    return platform::toIntHalfEven(double(length) / kRecordSize);
}

std::optional<StoredRecord> ReadStoredRecord(QIODevice& file, qint32 n) {
    if (n < 1 || recordOffset(n + 1) > file.size() || !file.seek(recordOffset(n))) return std::nullopt;
    char bytes[kRecordSize];
    if (file.read(bytes, kRecordSize) != kRecordSize) return std::nullopt;
    StoredRecord r;
    r.date = getDouble(bytes);
    for (int g = 0; g < kGasCount; ++g) r.stored[size_t(g)] = getFloat(bytes + 8 + 4 * g);
    return r;
}

bool WrittenBySample(const StoredRecord& record) {
    const auto& v = record.stored;
    return platform::isCalendarDate(record.date) &&
           std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); }) &&
           std::any_of(v.begin(), v.end(), [](float x) { return x != 0.0f; });
}

QString StarToUnderscore(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('*'), QLatin1Char('_'));
    return out;
}

void DeleteFolderTree(const QString& folderPath) {
    if (folderPath.isEmpty()) return;
    QDir(folderPath).removeRecursively();
}

QString TrendFilePath(const QString& dataFolder, const QString& folderId, const QString& names) {
    QString yy, mm;
    if (dataFolder.isEmpty() || !splitFolderId(folderId, &yy, &mm)) return QString();
    // Escaped, not merely starred out: two logs whose names differ only in such a character keep two files.
    const QString fileName = platform::safeFileName(names + QStringLiteral(".Dat"));
    const QString path =
        platform::joinPath(platform::joinPath(platform::joinPath(dataFolder, yy), mm), fileName);
    return platform::isInsideFolder(path, dataFolder) ? path : QString();
}

QString TrendFilePath(const QString& folderId, const QString& names) {
    return TrendFilePath(modMain::DataFolder, folderId, names);
}

bool MakeTrendFolders(const QString& dataFolder, const QString& folderId, TrendFileFailure* failure) {
    QString yy, mm;
    const bool named = !dataFolder.isEmpty() && splitFolderId(folderId, &yy, &mm);
    const QString monthFolder = platform::joinPath(platform::joinPath(dataFolder, yy), mm);
    const int error = named ? makeFolder(monthFolder) : EINVAL;
    if (error && failure)
        *failure = TrendFileFailure{TrendFileStep::Open, named ? monthFolder : dataFolder, error};
    return error == 0;
}

bool MakeTrendFolders(const QString& folderId, TrendFileFailure* failure) {
    return MakeTrendFolders(modMain::DataFolder, folderId, failure);
}

std::optional<std::vector<TrendRecord>> ReadTrendRecords(const QString& path, qint32 maxRecords,
                                                         bool* damaged) {
    if (damaged) *damaged = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCaught) << "trend file not read:" << path << file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    qint64 count = bytes.size() / kRecordSize;
    if (maxRecords >= 0 && count > maxRecords) count = maxRecords;
    std::vector<TrendRecord> records(static_cast<size_t>(count));
    for (qint64 k = 0; k < count; ++k) {
        const char* at = bytes.constData() + k * kRecordSize;
        StoredRecord stored;
        stored.date = getDouble(at);
        for (int g = 0; g < kGasCount; ++g) stored.stored[size_t(g)] = getFloat(at + 8 + 4 * g);
        // A record no sample wrote (zeros, as a lost write leaves them) is no sample: it ends the read as
        // damage does, never shown dated 1899-12-30.
        if (!WrittenBySample(stored)) {
            records.resize(static_cast<size_t>(k));
            if (damaged) *damaged = true;
            break;
        }
        TrendRecord& r = records[static_cast<size_t>(k)];
        r.date = stored.date;
        for (int g = 0; g < kGasCount; ++g) r.values[size_t(g)] = FromStoredValue(stored.stored[size_t(g)]);
    }
    return records;
}

// ---- Failures ----

TrendFileError::TrendFileError(TrendFileFailure failure)
    : std::runtime_error("trend file " + failure.path.toStdString() + ": " +
                         platform::errnoText(failure.error).toStdString()),
      m_failure(std::move(failure)) {}

QString FailureText(const TrendFileFailure& failure) {
    const int text = failure.step == TrendFileStep::Open    ? 5840
                     : failure.step == TrendFileStep::Write ? 5841
                                                            : 5842;
    return modMain::LoadResText(text, shownPath(failure.path), causeText(failure.error));
}

// ---- TrendFileWriter ----

TrendFileWriter::~TrendFileWriter() {
    discard();
}

bool TrendFileWriter::open(const QString& path) {
    discard();
    m_failed = false;
    m_failure = {};
    m_path = path;
    m_fileSize = 0;
    // A folder in the file's place is told at once, before anything is written.
    // Trend files live in the data folder, which only a start holding the location's lock sweeps.
    if (!m_file.create(path, platform::ReplacementFile::FolderLock::Held)) return failWith(m_file.failure());
    return true;
}

TrendFileWriter::Chunk& TrendFileWriter::chunkFor(qint64 index) {
    if (m_lastChunk && m_lastIndex == index) return *m_lastChunk;
    m_lastIndex = index;
    auto found = m_chunks.find(index);
    if (found != m_chunks.end()) return *(m_lastChunk = &found->second);
    if (m_chunks.size() >= kMaxCachedChunks) flush();  // keeps memory bounded on huge logs

    Chunk chunk;
    chunk.bytes = QByteArray(kChunkBytes, '\0');
    const qint64 start = index * kChunkBytes;
    if (start < m_fileSize) {
        chunk.used = std::min(kChunkBytes, m_fileSize - start);
        if (!m_file.readAt(start, chunk.bytes.data(), chunk.used)) failWith(m_file.failure());
    }
    return *(m_lastChunk = &m_chunks.emplace(index, std::move(chunk)).first->second);
}

bool TrendFileWriter::writeValue(qint32 n, int gas, float value, platform::OleDate date) {
    checkArguments(n, gas);
    if (!m_file.isOpen()) return fail(TrendFileStep::Write, EBADF);
    const qint64 record = n - 1;
    Chunk& chunk = chunkFor(record / kChunkRecords);
    char* at = chunk.bytes.data() + (record % kChunkRecords) * kRecordSize;
    putDouble(at, date);
    putFloat(at + 4 + 4 * gas, ToStoredValue(value));
    // Whole records, as WriteTrendValue leaves the file.
    chunk.used = std::max(chunk.used, (record % kChunkRecords + 1) * kRecordSize);
    chunk.dirty = true;
    return !m_failed;
}

bool TrendFileWriter::flush() {
    if (!m_file.isOpen()) return !m_failed;
    for (auto& [index, chunk] : m_chunks) {
        if (!chunk.dirty) continue;
        // A chunk past the end leaves a gap before it, which reads as zeros.
        const qint64 start = index * kChunkBytes;
        if (!m_file.writeAt(start, chunk.bytes.constData(), chunk.used)) {
            failWith(m_file.failure());
            break;
        }
        m_fileSize = std::max(m_fileSize, start + chunk.used);
        chunk.dirty = false;
    }
    m_chunks.clear();
    m_lastChunk = nullptr;
    return !m_failed;
}

bool TrendFileWriter::close() {
    if (!m_file.isOpen()) return !m_failed;
    flush();
    if (m_failed) {
        m_file.discard();
        return false;
    }
    // The whole new file takes the name: whatever held it (an older file, a link, which is replaced
    // and never followed) is gone in one step, and no old byte stays behind the log's records. The
    // file and its folder are synced with the kind's other files, before the commit that stores them.
    if (!m_file.commit(platform::ReplacementFile::Sync::Later)) return failWith(m_file.failure());
    noteFileWritten(m_path);
    return true;
}

std::shared_ptr<FinishedTrendFile> TrendFileWriter::finishBeside() {
    if (!m_file.isOpen()) return nullptr;
    flush();
    if (m_failed || !m_file.finish(platform::ReplacementFile::Sync::Later)) {
        if (!m_failed) failWith(m_file.failure());
        m_file.discard();
        return nullptr;
    }
    return std::make_shared<FinishedTrendFile>(std::move(m_file), m_path);
}

void TrendFileWriter::discard() {
    m_chunks.clear();
    m_lastChunk = nullptr;
    m_lastIndex = -1;
    m_file.discard();
}

QString TrendFileWriter::errorString() const {
    return m_failed ? platform::errnoText(m_failure.error) : QString();
}

bool TrendFileWriter::fail(TrendFileStep step, int error) {
    if (!m_failed) m_failure = TrendFileFailure{step, m_path, error};
    m_failed = true;
    return false;
}

bool TrendFileWriter::failWith(const platform::WriteFailure& failure) {
    // A rename that failed is a write of the file that did not take.
    const TrendFileStep step =
        failure.step == platform::WriteStep::Create ? TrendFileStep::Open
        : failure.step == platform::WriteStep::Sync || failure.step == platform::WriteStep::SyncFolder
            ? TrendFileStep::Sync
            : TrendFileStep::Write;
    return fail(step, failure.error);
}

void FinishedTrendFile::putInPlace() {
    if (!m_file.commitSettingOldAside()) {
        const platform::WriteFailure& f = m_file.failure();
        throw TrendFileError(TrendFileFailure{TrendFileStep::Write, m_path, f.error});
    }
    m_placed = true;
    // Synced with the kind's other files, before the commit that stores its row.
    noteFileWritten(m_path);
}

void FinishedTrendFile::settle(bool committed) {
    if (m_placed && committed)
        m_file.keepNew();
    else if (m_placed) {
        if (const int error = m_file.putBack())
            qCWarning(lcCaught) << "a trend file replaced for a store undone not put back:" << m_path
                                << platform::errnoText(error);
    } else
        m_file.discard();
    m_placed = false;
}

// ---- Sync ----

std::optional<TrendFileFailure> SyncWrittenFiles() {
    PendingSync& p = pending();
    while (!p.files.empty())
        if (auto failure = syncFirst(p.files, false)) return failure;
    while (!p.folders.empty())
        if (auto failure = syncFirst(p.folders, true)) return failure;
    return std::nullopt;
}

}  // namespace modTrendFile
