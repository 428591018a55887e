#include "core/modTrendFile.h"

#include <QDir>
#include <QIODevice>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "core/modMain.h"
#include "platform/SafeName.h"
#include "platform/Trace.h"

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

bool MakeTrendFolders(const QString& dataFolder, const QString& folderId) {
    QString yy, mm;
    if (dataFolder.isEmpty() || !splitFolderId(folderId, &yy, &mm)) return false;
    const QString monthFolder = platform::joinPath(platform::joinPath(dataFolder, yy), mm);
    return QDir().mkpath(monthFolder);
}

bool MakeTrendFolders(const QString& folderId) {
    return MakeTrendFolders(modMain::DataFolder, folderId);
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
        TrendRecord& r = records[static_cast<size_t>(k)];
        r.date = getDouble(at);
        for (int g = 0; g < kGasCount; ++g) r.values[g] = FromStoredValue(getFloat(at + 8 + 4 * g));
        const bool finite =
            std::all_of(r.values.begin(), r.values.end(), [](float v) { return std::isfinite(v); });
        if (!finite || !platform::isCalendarDate(r.date)) {
            records.resize(static_cast<size_t>(k));
            if (damaged) *damaged = true;
            break;
        }
    }
    return records;
}

// ---- TrendFileWriter ----

TrendFileWriter::~TrendFileWriter() {
    close();
}

bool TrendFileWriter::open(const QString& path) {
    close();
    m_failed = false;
    m_error.clear();
    m_file.setFileName(path);
    // ReadWrite creates a missing file and keeps an existing one's content and length.
    if (!m_file.open(QIODevice::ReadWrite)) return fail(m_file.errorString());
    m_fileSize = m_file.size();
    return true;
}

TrendFileWriter::Chunk& TrendFileWriter::chunkFor(qint64 index) {
    auto found = m_chunks.find(index);
    if (found != m_chunks.end()) return found->second;
    if (m_chunks.size() >= kMaxCachedChunks) flush();  // keeps memory bounded on huge logs

    Chunk chunk;
    chunk.bytes = QByteArray(kChunkBytes, '\0');
    const qint64 start = index * kChunkBytes;
    if (start < m_fileSize) {
        chunk.used = std::min(kChunkBytes, m_fileSize - start);
        if (!m_file.seek(start) || m_file.read(chunk.bytes.data(), chunk.used) != chunk.used)
            fail(m_file.errorString());
    }
    return m_chunks.emplace(index, std::move(chunk)).first->second;
}

bool TrendFileWriter::writeValue(qint32 n, int gas, float value, platform::OleDate date) {
    checkArguments(n, gas);
    if (!m_file.isOpen()) return fail(QStringLiteral("trend file not open"));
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
        if (!writeAt(m_file, index * kChunkBytes, chunk.bytes.constData(), chunk.used)) {
            fail(m_file.errorString());
            break;
        }
        chunk.dirty = false;
    }
    m_fileSize = m_file.size();
    m_chunks.clear();
    if (!m_file.flush()) fail(m_file.errorString());
    return !m_failed;
}

bool TrendFileWriter::close() {
    if (!m_file.isOpen()) return !m_failed;
    flush();
    m_file.close();
    return !m_failed;
}

bool TrendFileWriter::fail(const QString& what) {
    m_failed = true;
    if (m_error.isEmpty()) m_error = what;
    return false;
}

}  // namespace modTrendFile
