// A log of the interval ring in which damage was named is never stored, nor any part of it: no head
// row, no event rows, no trend file. It is listed unstored with its place, and the logs beside it are
// stored whole. Each row names one kind of damage and the line the walk writes for it; a byte after
// a whole trailer is damage of its own place and costs the log it follows nothing.

#include <QDir>
#include <QDirIterator>

#include "core/modBinaryDump.h"
#include "records/Damage.h"
#include "records/LogBatch.h"
#include "records/clsIntervals.h"
#include "tests/download/EveryKindImage.h"
#include "tests/records/RecordsTestBase.h"

namespace {

namespace bd = modBinaryDump;
using namespace testimage;

QString line(qint32 address, const char* what) {
    return "Interval Trend ring at " + QString::number(address, 16).toUpper() + "h: " + what;
}

class StruckIntervalLogTest : public RecordsDbTest {
protected:
    struct Read {
        bool ok = false;
        QString failLine;
        std::vector<records::UnstoredLog> unstored;
        QStringList stored;  // Log_Head names, in date order
        int trendFiles = 0;
    };

    Read readAndStore(const QByteArray& bytes) {
        freshImage(bytes);
        execute(QStringLiteral("DELETE FROM Log_Head"));
        execute(QStringLiteral("DELETE FROM Interval_Event"));
        clsIntervals logs;
        Read r;
        r.ok = logs.ReadBinaryLog(imagePath);
        r.failLine = logs.FailLine();
        r.unstored = logs.Unstored();
        records::StoreEachLog(logs, instrument,
                              [](clsInterval& log, platform::Database& db) { log.StoreInto(db); });
        const platform::RecordSet rs = query(QStringLiteral("SELECT Names FROM Log_Head ORDER BY Dates"));
        for (int i = 0; i < rs.rowCount(); ++i) r.stored << rs.toText(i, QStringLiteral("Names"));
        for (QDirIterator it(modMain::DataFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();
             it.next())
            ++r.trendFiles;
        return r;
    }
};

TEST_F(StruckIntervalLogTest, ALogInWhichDamageWasNamedStoresNothingAndIsListed) {
    MemoryImageBuilder b;
    std::vector<IntervalLog> logs;
    for (int n = 0; n < 3; ++n) logs.push_back(everykind::intervalLog(n, 120));
    const std::vector<IntervalPlacement> at = b.placeIntervalLogs(logs);
    const QByteArray sound = b.image();
    const Read reference = readAndStore(sound);
    ASSERT_TRUE(reference.ok);
    ASSERT_EQ(reference.failLine, QString());
    ASSERT_EQ(reference.stored.size(), 3);
    ASSERT_EQ(reference.trendFiles, 3);

    const IntervalPlacement& second = at[1];
    const qint32 gasBlock = second.header + 60;  // the first gas block: tag, name, words, unit byte
    const qint32 unitByte = gasBlock + 1 + 10 + 2 + 2;
    const qint32 trailerTag = second.trailer + bd::kHeaderKindOffset;
    const qint32 maxDate = trailerTag + 1 + 2 + 2;  // the first summary block's maximum date
    const qint32 records = second.sections[0] + 2;
    const qint32 interval = second.header + bd::kHeaderIntervalOffset;
    const qint32 headerMonth = qint32(bd::HeaderLayoutAt(sound, second.header)->date) + 1;
    struct Case {
        const char* name;
        qint32 address;
        quint8 value;
        QString failLine;
        bool struck = true;  // the second log not stored, and listed
        bool ok = true;      // the walk ends normally
    };
    ASSERT_EQ(quint8(sound[unitByte]) & 0x0F, 0) << "decimals of the combustible gas";
    ASSERT_EQ(quint8(sound[interval]), 0) << "an interval below 256 s";
    ASSERT_LE(quint8(sound[headerMonth]), 12) << "the header's month";
    ASSERT_EQ(quint8(sound[second.next]), 0xFF) << "the next log begins a page of its own";
    const Case cases[] = {
        // Struck at its header, before its data sections: it opens no trend file either.
        {"a header's logging interval of 0", interval + 1, 0x00, line(interval, records::kIntervalOfZero)},
        {"a header's date in month 13", headerMonth, 13, line(second.header, records::kBadDate)},
        {"a gas block's decimals 5", unitByte, quint8((sound[unitByte] & 0xF0) | 5),
         line(unitByte, records::kDecimalsNeverWritten)},
        {"a gas block's unit code 4", unitByte, quint8(0x40 | (sound[unitByte] & 0x0F)),
         line(unitByte, records::kUnitCodeNeverWritten)},
        {"a trailer's first tag the end tag", trailerTag, 0x26,
         line(second.trailer, records::kDamagedTrailer)},
        {"a trailer's maximum date in year FFh", maxDate, 0xFF, line(second.trailer, records::kBadDate)},
        {"a trailer's end tag misread", second.next - 7, 0x27,
         line(second.trailer, records::kTrailerWithoutEnd), true, false},
        {"a record of a gas the header does not list", records + 2, 0x84,
         line(records, records::kRecordOfUnlistedGas)},
        // No instrument has a gas 7: the record is skipped, and the log it stands in is damaged.
        {"a sample record of gas 7", records + 2, 0x87, line(records, records::kRecordOfUnlistedGas)},
        // Where a header is due, a mark byte changed is a place without its mark.
        {"a header's mark", second.header + 1, 0xEF, line(second.header, records::kNoRecordMark)},
        {"a byte after a whole trailer", second.next, 0x00, line(second.next, records::kNoRecordMark), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = sound;
        ASSERT_NE(quint8(damaged[c.address]), c.value);
        damaged[c.address] = char(c.value);
        const Read r = readAndStore(damaged);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_TRUE(r.failLine.startsWith(c.failLine)) << r.failLine.toStdString();
        if (!c.struck) {
            EXPECT_EQ(r.stored, reference.stored);
            EXPECT_EQ(r.trendFiles, 3);
            EXPECT_TRUE(r.unstored.empty());
            continue;
        }
        EXPECT_EQ(r.stored, (QStringList{reference.stored[0], reference.stored[2]}));
        EXPECT_EQ(r.trendFiles, 2);
        EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS n FROM Interval_Event e JOIN Log_Head h ON "
                                       "e.RelNo = h.SeqNo WHERE h.Names = ?"),
                        {reference.stored[1]})
                      .toInt(0, "n"),
                  0);
        ASSERT_EQ(r.unstored.size(), 1u);
        EXPECT_EQ(r.unstored[0].place, second.header);
        EXPECT_EQ(r.unstored[0].why, records::UnstoredWhy::Damaged);
    }
}

}  // namespace

namespace {

// A second import of the same memory, every log stored already: the walk looks up each log whose
// trend file stands, and the logs are stored through the connection those lookups opened, one for the
// import. Its file moved away after the walk, the store still goes to it.
TEST_F(StruckIntervalLogTest, AReimportLooksUpAndStoresThroughOneConnection) {
    MemoryImageBuilder b;
    std::vector<IntervalLog> logs;
    for (int n = 0; n < 3; ++n) logs.push_back(everykind::intervalLog(n, 120));
    b.placeIntervalLogs(logs);
    ASSERT_EQ(readAndStore(b.image()).stored.size(), 3);
    clsIntervals again;
    ASSERT_TRUE(again.ReadBinaryLog(imagePath));
    const QString moved = modMain::DatabasePath + QStringLiteral(".moved");
    ASSERT_TRUE(QFile::rename(modMain::DatabasePath, moved));
    bool stored = false;
    EXPECT_NO_THROW(
        stored = records::StoreEachLog(again, instrument,
                                       [](clsInterval& log, platform::Database& db) { log.StoreInto(db); }));
    EXPECT_TRUE(stored);
    EXPECT_FALSE(QFile::exists(modMain::DatabasePath));
    ASSERT_TRUE(QFile::rename(moved, modMain::DatabasePath));
    EXPECT_EQ(rowCount("Log_Head"), 3);
}

}  // namespace

namespace {

// The database fails the walk's look-ups (its tables gone): no damage in the memory. A log whose
// header was damaged is listed for its damage, which is there whatever the database holds; the next
// log, whose look-up the database failed, is listed as not stored for the database, with its place,
// and the database's answer kept for the import to name. No damage line is written for it, no trend
// file is left, and the walk ends False.
TEST_F(StruckIntervalLogTest, ADatabaseFailingTheWalkIsNoDamageInTheMemory) {
    MemoryImageBuilder b;
    std::vector<IntervalLog> logs;
    for (int n = 0; n < 3; ++n) logs.push_back(everykind::intervalLog(n, 120));
    const std::vector<IntervalPlacement> at = b.placeIntervalLogs(logs);
    ASSERT_EQ(at[1].header % 0x100, 0) << "the second log begins a page of its own";
    const qint32 interval = at[0].header + bd::kHeaderIntervalOffset;
    ASSERT_EQ(b.byteAt(interval), 0) << "an interval below 256 s";
    b.putWord(interval, 0);
    freshImage(b.image());
    execute(QStringLiteral("DROP TABLE Interval_Event"));
    execute(QStringLiteral("DROP TABLE Log_Head"));
    clsIntervals walked;
    EXPECT_FALSE(walked.ReadBinaryLog(imagePath));
    EXPECT_EQ(walked.FailLine(), line(interval, records::kIntervalOfZero));
    EXPECT_FALSE(walked.DatabaseFailure().isEmpty());
    const records::UnstoredLogs& unstored = walked.Unstored();
    ASSERT_EQ(unstored.size(), 2u);
    EXPECT_EQ(unstored[0].place, at[0].header);
    EXPECT_EQ(unstored[0].why, records::UnstoredWhy::Damaged);
    EXPECT_EQ(unstored[1].place, at[1].header);
    EXPECT_EQ(unstored[1].why, records::UnstoredWhy::DatabaseFailed);
    QDirIterator files(modMain::DataFolder, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

}  // namespace
