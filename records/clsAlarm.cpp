/*
 * Carries one alarm trend between the memory image, its trend file and the Log_Head table. On
 * parsing, SetHeader has to come before SetData, because sample times and decimal points are taken
 * from m_header; the samples go straight to the file writer and not into m_samples. Update and
 * StoreInto both lead to storeRows, and StoreSettled then closes the matter of a replacement file.
 * ReLoad goes the other way: the row fills m_header, the file fills m_samples, and m_trendFile
 * keeps how the two compare.
 */
#include "records/clsAlarm.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <utility>

#include "core/clsInstrument.h"
#include "core/modBinaryDump.h"
#include "core/modMain.h"
#include "core/modTrendFile.h"
#include "platform/Database.h"
#include "platform/VbFormat.h"
#include "records/LogStore.h"
#include "records/LogType.h"
#include "records/OldTrendFileNames.h"

using platform::OleDate;
using namespace records;

clsAlarm::clsAlarm() {
    ClearDatas();
}

void clsAlarm::ClearDatas() {
    // The counters number the records SetData writes, so they must start from zero for each log
    // parsed with this object.
    m_sampleCounter = {};
    m_duplicate = false;
    m_error = false;
    m_key.clear();
    m_seqNo = 0;
    m_dataCount = 0;
    m_trendFileDamaged = false;
    m_trendFileRead = false;
    m_trendFile = {};
    m_header.Clear();
    // The date-times and the fifth gas keep what they held, as the rows in use are told by DataCount.
    for (int row = 0; row < kReadableRows; ++row) {
        Sample& s = m_samples[size_t(row)];
        s.index = 0;
        for (int g = 0; g < 4; ++g) s.values[size_t(g)] = 0.0f;
    }
    m_databasePath = modMain::DatabasePath;
}

// ---- Accessors

OleDate clsAlarm::DateTimes(int row) const {
    // The array has a slot for row 720, yet the accessors refuse it, as kReadableRows is the
    // limit.
    return row >= 0 && row < kReadableRows ? m_samples[size_t(row)].date : 0.0;
}

void clsAlarm::setDateTimes(int row, OleDate value) {
    if (row >= 0 && row < kReadableRows) m_samples[size_t(row)].date = value;
}

float clsAlarm::value(int gas, int row) const {
    if (gas < 0 || gas >= kVisibleGases || row < 0 || row >= kReadableRows) return 0.0f;
    return m_samples[size_t(row)].values[size_t(gas)];
}

void clsAlarm::setValue(int gas, int row, float v) {
    if (gas < 0 || gas >= kVisibleGases || row < 0 || row >= kReadableRows) return;
    m_samples[size_t(row)].values[size_t(gas)] = v;
}

QVariant clsAlarm::GasBaseInfo(int field) const {
    return GasBaseInfoValue(m_header, field, /*hasLast=*/false);
}

void clsAlarm::setGasBaseInfo(int field, const QVariant& value) {
    SetGasBaseInfoValue(m_header, field, value, /*hasLast=*/false);
}

QVariant clsAlarm::GasListInfo(int gas, int field) const {
    return GasListInfoValue(m_header, gas, field);
}

void clsAlarm::setGasListInfo(int gas, int field, const QVariant& value) {
    SetGasListInfoValue(m_header, gas, field, value);
}

// ---- Parsing

bool clsAlarm::SetHeader(const QByteArray& buf, int& pos) {
    return ReadLogHeader(buf, pos, HeaderKind::AlarmTrend, m_header);
}

bool clsAlarm::SetData(const QByteArray& buf, int& pos, modTrendFile::TrendFileWriter& trendFile,
                       int relativeIndex) {
    namespace bd = modBinaryDump;
    // The whole record is checked before anything is written, so a cut record throws with pos and
    // the counters unchanged.
    if (!bd::InRange(buf, pos, bd::kAlarmSampleSize))
        throw bd::DumpRangeError(pos, bd::kAlarmSampleSize, buf.size());
    // Bit g of the mask tells whether gas g was sampled, and its word lies at pos + 2 + 2 * g. A
    // mask of 0x05 decodes gas 0 from pos + 2 and gas 2 from pos + 6; gases 1, 3 and 4 are written
    // as kNoData, which keeps the five counters in step.
    const quint8 mask = bd::ByteAt(buf, pos + 1);
    // Every record raises all five counters, so record k of the file holds sample k for every gas.
    const OleDate when =
        records::SecondClock(m_header.Dates).after(qint64(relativeIndex) * m_header.Interval);
    for (int g = 0; g < kVisibleGases; ++g) {
        qint16& counter = m_sampleCounter[size_t(g)];
        ++counter;
        const float v = (mask & (1u << g)) ? bd::DecodeValueWord(bd::WordAt(buf, pos + 2 + 2 * g),
                                                                 m_header.Gas[size_t(g)].Point)
                                           : kNoData;
        if (!trendFile.writeValue(counter, g + 1, v, when)) throw trendFile.error();
    }
    pos += bd::kAlarmSampleSize;
    return true;
}

// Takes pos by value and writes nothing, so a scan can test a record here and still hand the same
// position to SetData.
bool clsAlarm::SampleOfUnlistedGas(const QByteArray& buf, int pos) const {
    namespace bd = modBinaryDump;
    if (!bd::InRange(buf, pos, bd::kAlarmSampleSize))
        throw bd::DumpRangeError(pos, bd::kAlarmSampleSize, buf.size());
    const quint8 mask = bd::ByteAt(buf, pos + 1);
    for (int g = 0; g < kVisibleGases; ++g) {
        if (!(mask & (1u << g)) || m_header.HasGasBlock(g)) continue;
        const quint16 word = bd::WordAt(buf, pos + 2 + 2 * g);
        if (word != 0 && bd::RawSpecialCode(word) == 0) return true;
    }
    return false;
}

QString clsAlarm::TrendFilePath() const {
    return records::TrendFilePath(modMain::DataFolder, m_header.FolderID, m_header.Names, kTypeAlarmTrend);
}

bool clsAlarm::TrendFileOfAnotherLog(DatabaseOnce& db) const {
    return records::TrendFileOfAnotherLog(db, m_header, kTypeAlarmTrend);
}

clsAlarm::StoredCopy clsAlarm::StoredSamples(DatabaseOnce& once) const {
    platform::Database* db = once.get();
    // Without a connection the log is treated as not stored.
    const std::optional<StoredTrendRow> row =
        db ? FindStoredTrendRow(*db, m_header, kTypeAlarmTrend) : std::nullopt;
    if (!row) return StoredCopy::None;
    const std::optional<OleDate> firstSample = FirstSampleDate();
    if (!firstSample) return StoredCopy::NotWhole;  // no sample can be dated from its start
    return StoredWhole(*row, TrendFilePath(), *firstSample) ? StoredCopy::Whole : StoredCopy::NotWhole;
}

std::optional<OleDate> clsAlarm::FirstSampleDate() const {
    try {
        // Its first record is the sample kSamplesBefore intervals before the alarm moment.
        return SecondClock(m_header.Dates).after(-qint64(kSamplesBefore) * m_header.Interval);
    } catch (const DamagedLogError&) {
        // A start that cannot be dated becomes an empty result, which StoredSamples turns into
        // NotWhole and ReLoad passes on to JudgeTrendFile.
        return std::nullopt;
    }
}

// ---- Storage

bool clsAlarm::CheckDuplicate() const {
    return LogHeadExists(m_databasePath, m_header, kTypeAlarmTrend);
}

void clsAlarm::Update() {
    SaveToDatabase();
}

void clsAlarm::SaveToDatabase() {
    if (m_error) {
        // A log with an error still has to be settled as undone, so that a replacement file
        // attached to it is not left pending.
        StoreSettled(false);
        return;  // nothing is opened
    }
    StoreTrendLogAloneAndSettle(
        *this, m_databasePath, m_madeTrendFile, [this] { return TrendFilePath(); },
        [this](platform::Database& db) { storeRows(db); });
}

void clsAlarm::StoreSettled(bool committed) {
    if (!committed) m_samplesWrittenAgain = false;
    // The exchange empties the member before settling, so a second call finds no file and cannot
    // settle it twice.
    if (const auto file = std::exchange(m_replacementFile, nullptr)) file->settle(committed);
}

// StoreSettled is not called here: the outcome is known only once the caller's transaction has
// ended.
void clsAlarm::StoreInto(platform::Database& db) {
    StoreOrTakeAwayTrendFile(
        m_madeTrendFile, [this] { return TrendFilePath(); }, [&] { storeRows(db); });
}

void clsAlarm::storeRows(platform::Database& db) {
    if (m_error) return;
    // The samples written again take the place of a stored file that was not whole here, inside the
    // log's savepoint: an undone store puts the old file back. Its row stays as it was.
    if (m_replacementFile) m_replacementFile->putInPlace();
    // This check must follow putInPlace. A log whose samples are written again already has its
    // row, so the method ends here for it, and an earlier check would return before the new file
    // was placed.
    if (LogHeadExists(db, m_header, kTypeAlarmTrend)) return;
    if (!m_instrument) throw std::logic_error("alarm trend stored without an instrument");
    // The count is taken from the file just before the insert, so the row's Dcount matches what
    // the file holds. A log without Names keeps the Dcount it had.
    if (!m_header.Names.isEmpty()) m_header.Dcount = TrendRecordCount(TrendFilePath());
    InsertLogHead(db, m_header, kTypeAlarmTrend, m_instrument->RomNumber(), HeadColumns{false, true});
}

// ---- Loading

std::optional<qint32> clsAlarm::ReLoad() {
    // Cleared before the early return, so a load without a database does not keep the flag of an
    // earlier one.
    m_trendFileRead = false;
    if (m_databasePath.isEmpty() || !QFile::exists(m_databasePath)) return std::nullopt;
    std::optional<qint32> kind;
    QString trendFile;
    bool startUnread = false;
    {
        platform::Database db = platform::Database::open(m_databasePath);
        const platform::RecordSet rs =
            db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo=?"), {platform::SqlParam(m_seqNo)});
        if (rs.rowCount() > 0) {
            kind = IntOr(rs, 0, QStringLiteral("Types"), kTypeNone);
            ReadCommonHeadColumns(rs, 0, m_header);
            ReadGasColumns(rs, 0, m_header);
            m_header.Dcount = IntOr(rs, 0, QStringLiteral("Dcount"), 0);
            // A null or unreadable start must not be used to judge the file, so JudgeTrendFile
            // gets no first sample date in that case.
            startUnread =
                rs.isNull(0, QStringLiteral("Dates")) || rs.isUnreadableDate(0, QStringLiteral("Dates"));
        }
        trendFile = OwnTrendFile(db, modMain::DataFolder, m_seqNo,
                                 {m_header.Dates, m_header.FolderID, m_header.Names, kTypeAlarmTrend});
        // A log without Names counts as 0 stored records, so having no file is not reported as
        // samples that could not be read.
        m_trendFile.stored = m_header.Names.isEmpty() ? 0 : CountedRecordsOf(db, m_seqNo);
    }
    // Must run before JudgeTrendFile, as it fills in the read, damaged and records fields of
    // m_trendFile.
    m_trendFileRead = loadSamples(trendFile);
    JudgeTrendFile(m_trendFile, trendFile, startUnread ? std::nullopt : FirstSampleDate(), m_header.Interval);
    if (m_trendFileRead && RawExport) writeRawExport();
    return kind;
}

bool clsAlarm::loadSamples(const QString& path) {
    // Whole records only, and no more than the log can show: never a read past the file's end.
    const auto records = path.isEmpty()
                             ? std::nullopt
                             : modTrendFile::ReadTrendRecords(path, kReadableRows, &m_trendFileDamaged);
    m_trendFile.read = records.has_value();
    m_trendFile.damaged = m_trendFileDamaged;
    // Taken from the file's size, not from the records loaded, and the division drops a partial
    // record at the end. A file of 800 records gives records 800, while m_dataCount stops at 720
    // and shown becomes 720.
    m_trendFile.records = records ? QFileInfo(path).size() / modTrendFile::kRecordSize : 0;
    if (!records) {
        // A missing trend file loads no samples; the header read from the row stays.
        m_dataCount = 0;
        return false;
    }
    m_dataCount = qint16(records->size());
    // No more than the table holds are shown: a longer file is told with how many are.
    if (m_trendFile.records > m_dataCount) m_trendFile.shown = m_dataCount;
    // Rows from m_dataCount on are not touched and may hold values of an earlier load, so readers
    // must stop at DataCount.
    for (int i = 0; i < m_dataCount; ++i) {
        const modTrendFile::TrendRecord& r = (*records)[size_t(i)];
        Sample& s = m_samples[size_t(i)];
        s.index = i;
        s.date = r.date;
        for (int g = 0; g < kVisibleGases; ++g) s.values[size_t(g)] = r.values[size_t(g)];
        // The fifth channel is not sampled before the alarm moment.
        if (i < kSamplesBefore) s.values[4] = kNoData;
    }
    return true;
}

void clsAlarm::writeRawExport() const {
    const QString path = RawExportPath(m_header.Names);
    QFile file(path);
    // An empty path is treated like a file that cannot be opened. The exception leaves ReLoad, by
    // which time the samples are already loaded.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write raw export " + path.toStdString());
    // The text is gathered first, so one write and one length comparison are enough to notice a
    // short write.
    QByteArray out;
    for (int i = 0; i < m_dataCount; ++i) {
        const Sample& s = m_samples[size_t(i)];
        QString line = platform::formatDate(s.date, QStringLiteral("General Date"));
        for (int g = 0; g < kVisibleGases; ++g) line += QLatin1Char(',') + GeneralNumber(s.values[size_t(g)]);
        out += line.toUtf8() + "\r\n";
    }
    if (file.write(out) != out.size())
        throw std::runtime_error("cannot write raw export " + path.toStdString());
}

// Uses the header alone, so it works once SetHeader has run, even when no sample was read.
records::UnstoredLog clsAlarm::AsUnstored(records::UnstoredWhy why, qint64 place) const {
    return records::UnstoredLog::Of(records::kTypeAlarmTrend, m_header, why, place);
}
