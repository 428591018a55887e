// Two instruments downloaded into one data location whose serial numbers differ only where a file
// name cannot hold the character ("/" or "*" against "_"), their logs started in the same second:
// each log keeps a trend file of its own, opens with its own readings, and deleting one log leaves
// the other's file.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <set>

#include "navigator/LogDeletion.h"
#include "records/LogStore.h"
#include "records/OldTrendFileNames.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "tests/navigator/DataPageFixture.h"
#include "tests/records/OneMomentImage.h"

namespace {

// Two serial numbers that would give the same file name if each character a name cannot hold
// simply became an underscore, or if an escape were not told from the text that spells it.
struct Pair {
    const char* name;
    const char* first;
    const char* second;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Pair. Without it a
// failing test would print the raw bytes of the three pointers.
void PrintTo(const Pair& pair, std::ostream* os) {
    *os << pair.first << " and " << pair.second;
}

class TwoInstrumentsTest : public RecordsDbTest, public ::testing::WithParamInterface<Pair> {
protected:
    // The reading tells whose file was opened: 11 belongs to the first instrument and 77 to the
    // second. Both are exact as float, so the sets can be compared for equality.
    static constexpr quint16 kFirstReading = 11, kSecondReading = 77;

    void download(const char* serial, quint16 reading) {
        navtest::importImage(onemoment::image(serial, reading), root + "/ZD4410.DAT",
                             QString::fromUtf8(serial), "STATION", "USER");
    }

    // Finds the log by its serial number as stored in the database, where "AB/1" and "AB_1" stay
    // different; only the file name has to replace characters.
    qint64 seqNoOf(int types, const char* serial) const {
        const platform::RecordSet rs = query("SELECT SeqNo FROM Log_head WHERE Types=? AND SerialNo=?",
                                             {types, QString::fromUtf8(serial)});
        // An EXPECT, because ASSERT cannot return from a function with a value. No row or several
        // fail the test, and the caller goes on with -1.
        EXPECT_EQ(rs.rowCount(), 1) << serial;
        return rs.rowCount() == 1 ? rs.toInt(0, "SeqNo") : -1;
    }

    // The path is worked out from the head row, not searched for on disk. It must therefore be
    // asked for before the log is deleted, and it may name a file that does not exist.
    QString trendFile(qint64 seqNo) const {
        const platform::RecordSet rs = query("SELECT FolderID, Names FROM Log_head WHERE SeqNo=?", {seqNo});
        return modTrendFile::TrendFilePath(rs.toText(0, "FolderID"), rs.toText(0, "Names"));
    }

    // The distinct combustible readings of a stored log as it opens (types 1 or 2).
    static std::set<float> readings(int types, qint64 seqNo) {
        // A set folds equal samples into one, so a log with only its own readings gives {11} or
        // {77}, a mixed one gives both, and a log that loads no rows gives an empty set.
        std::set<float> out;
        if (types == records::kTypeInterval) {
            clsInterval log;
            log.ClearDatas();
            log.setSeqNo(qint32(seqNo));
            log.ReLoad();
            for (qint32 row = 0; row < log.DataCount(); ++row) out.insert(log.GasValue(0, row).toFloat());
        } else {
            clsAlarm log;
            log.ClearDatas();
            log.setSeqNo(qint32(seqNo));
            log.ReLoad();
            for (int row = 0; row < log.DataCount(); ++row) out.insert(log.value(0, row));
        }
        return out;
    }
};

TEST_P(TwoInstrumentsTest, EachLogKeepsItsOwnTrendFile) {
    const Pair pair = GetParam();
    download(pair.first, kFirstReading);
    download(pair.second, kSecondReading);

    const int kinds[] = {records::kTypeInterval, records::kTypeAlarmTrend};
    // Everything is checked with both logs present before the first deletion, so a shared file
    // shows here and not only as a loss later.
    for (int types : kinds) {
        SCOPED_TRACE(types);
        const qint64 first = seqNoOf(types, pair.first), second = seqNoOf(types, pair.second);
        EXPECT_NE(trendFile(first), trendFile(second));
        EXPECT_EQ(readings(types, first), std::set<float>{kFirstReading});
        EXPECT_EQ(readings(types, second), std::set<float>{kSecondReading});
    }

    LogDeletion deletion(modMain::DatabasePath, modMain::DataLocation);
    for (int types : kinds) {
        SCOPED_TRACE(types);
        const qint64 first = seqNoOf(types, pair.first), second = seqNoOf(types, pair.second);
        // Both paths are taken before DeleteOne, as the first log's head row is gone afterwards.
        const QString firstFile = trendFile(first), secondFile = trendFile(second);
        ASSERT_TRUE(deletion.DeleteOne({types, first}).contains({types, first}));
        EXPECT_FALSE(QFile::exists(firstFile));
        EXPECT_TRUE(QFile::exists(secondFile));
        // That the file exists is not enough: the log must still open with its own 77.
        EXPECT_EQ(readings(types, second), std::set<float>{kSecondReading});
    }
}

TEST_P(TwoInstrumentsTest, DeletingBothLogsAtOnceTakesBothFiles) {
    const Pair pair = GetParam();
    download(pair.first, kFirstReading);
    download(pair.second, kSecondReading);
    // Two kinds of log for two serial numbers make four paths, collected while the head rows are
    // still there.
    QStringList files;
    for (int types : {records::kTypeInterval, records::kTypeAlarmTrend})
        for (const char* serial : {pair.first, pair.second}) files << trendFile(seqNoOf(types, serial));
    // Without this check a path that never had a file would pass the test for deletion below.
    for (const QString& file : files) ASSERT_TRUE(QFile::exists(file)) << file.toStdString();

    LogDeletion(modMain::DatabasePath, modMain::DataLocation)
        .DeleteSelected(
            {"SerialNo IN (?, ?)", {QString::fromUtf8(pair.first), QString::fromUtf8(pair.second)}});
    for (const QString& file : files) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}

// Under the old naming the file of "..._A%2A1" was named as "..._A*1"'s is today, and "..._A*1"'s
// own file was "..._A_1.Dat". That first file is the first log's: deleting the second log leaves it,
// deleting the first takes it along. The next start-up then gives each remaining log its own file.
class OldNamedTwoInstrumentsTest : public TwoInstrumentsTest {};

TEST_F(OldNamedTwoInstrumentsTest, TheFileOfAnOldNameGoesWithItsLogAlone) {
    const int kinds[] = {records::kTypeInterval, records::kTypeAlarmTrend};
    struct Case {
        const char* deleted;
        const char* kept;
        float keptReading;
    };
    // One log at a time, or every log of its instrument at once (whose files are told from the logs
    // begun in the same second, read together).
    for (const bool byInstrument : {false, true})
        for (const Case c : {Case{"A*1", "A%2A1", kFirstReading}, Case{"A%2A1", "A*1", kSecondReading}}) {
            SCOPED_TRACE(std::string(c.deleted) + (byInstrument ? " by its instrument" : " one by one"));
            // Two ways of deleting and two cases make four rounds. Each starts without the heads
            // and files of the last, because seqNoOf accepts exactly one row for a serial number
            // and the renames below need free names.
            for (int types : kinds) execute("DELETE FROM Log_head WHERE Types=?", {types});
            QDir(modMain::DataFolder).removeRecursively();
            download("A%2A1", kFirstReading);
            download("A*1", kSecondReading);
            // The order matters. Today's file of "A*1" holds the very name that the old naming
            // gave to "A%2A1", and QFile::rename does not replace an existing file. "A*1" must
            // move to its old name first to free it.
            for (const char* serial : {"A*1", "A%2A1"}) {  // as the old naming stored them
                for (int types : kinds) {
                    const QString names =
                        query("SELECT Names FROM Log_head WHERE SeqNo=?", {seqNoOf(types, serial)})
                            .toText(0, "Names");
                    const QString present = trendFile(seqNoOf(types, serial));
                    // Only the file name changes; the folder and the head row stay as the import
                    // left them.
                    ASSERT_TRUE(QFile::rename(
                        present, QFileInfo(present).dir().filePath(records::OldTrendFileName(names))));
                }
            }

            LogDeletion deletion(modMain::DatabasePath, modMain::DataLocation);
            std::map<int, qint64> kept;
            for (int types : kinds) kept[types] = seqNoOf(types, c.kept);
            if (byInstrument) {
                // Looked up before the deletion, since the row cannot be found afterwards. The
                // result is checked for the interval log alone; the loop below checks that the
                // heads of both kinds are gone.
                const qint64 deleted = seqNoOf(records::kTypeInterval, c.deleted);
                ASSERT_TRUE(deletion
                                .DeleteSelected({"SerialNo=? AND Types IN (?, ?)",
                                                 {QString::fromUtf8(c.deleted), kinds[0], kinds[1]}})
                                .contains({records::kTypeInterval, deleted}));
            } else {
                for (int types : kinds) {
                    const qint64 deleted = seqNoOf(types, c.deleted);
                    ASSERT_TRUE(deletion.DeleteOne({types, deleted}).contains({types, deleted}));
                }
            }
            for (int types : kinds) {
                EXPECT_EQ(query("SELECT SeqNo FROM Log_head WHERE Types=? AND SerialNo=?",
                                {types, QString::fromUtf8(c.deleted)})
                              .rowCount(),
                          0)
                    << types;
                // The kept log looks under today's name and finds nothing there. When "A%2A1" is
                // deleted this also shows that its file went along: left behind, it would open as
                // the log of "A*1" with reading 11.
                EXPECT_TRUE(readings(types, kept[types]).empty()) << "not renamed yet";
            }
            // One instrument is left with one log of each kind, hence two files. The readings
            // below then show that each went to the right log.
            EXPECT_EQ(records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder), 2);
            for (int types : kinds)
                EXPECT_EQ(readings(types, kept[types]), std::set<float>{c.keptReading}) << types;
        }
}

INSTANTIATE_TEST_SUITE_P(SerialNumbers, TwoInstrumentsTest,
                         ::testing::Values(Pair{"SlashAgainstUnderscore", "AB/1", "AB_1"},
                                           Pair{"StarAgainstUnderscore", "AB*1", "AB_1"},
                                           Pair{"UnderscoreAgainstBackslash", "AB_1", "AB\\1"},
                                           Pair{"EscapeAgainstSlash", "AB%2F1", "AB/1"}),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // serial numbers themselves could not serve.
                             return std::string(info.param.name);
                         });

}  // namespace
