// Whose trend file is whose: a download never writes over the trend file of another stored log (two
// instruments without serial numbers whose logs started in the same second have one log name), and
// trend files named before "*", "/" and the like were escaped get their log's present name when
// that cannot hand one log's readings to another.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/modTrendFile.h"
#include "records/LogType.h"
#include "records/OldTrendFileNames.h"
#include "records/clsAlarms.h"
#include "records/clsIntervals.h"
#include "tests/records/OneMomentImage.h"
#include "tests/records/TrendTestSupport.h"
#include "tests/support/CaughtTraces.h"

namespace {

class TrendFileOwnerTest : public TrendRecordsTest {
protected:
    struct Import {
        bool intervalsRead = false, alarmsRead = false;
        bool intervalError = false, alarmError = false;
        QString failLines;
    };

    // One download's trend imports: parse, then store every log.
    Import download(const testimage::MemoryImageBuilder& image) {
        Import r;
        EXPECT_TRUE(save(image));
        clsIntervals intervals;
        r.intervalsRead = intervals.ReadBinaryLog(imagePath);
        for (int i = 1; i <= intervals.Count(); ++i) {
            intervals.Item(i)->setInstrument(instrument);
            intervals.Item(i)->Update();
            r.intervalError = r.intervalError || intervals.Item(i)->Error();
        }
        clsAlarms alarms;
        r.alarmsRead = alarms.ReadBinaryLog(imagePath);
        for (int i = 1; i <= alarms.Count(); ++i) {
            alarms.Item(i)->setInstrument(instrument);
            alarms.Item(i)->Update();
            r.alarmError = r.alarmError || alarms.Item(i)->Error();
        }
        r.failLines = intervals.FailLine() + alarms.FailLine();
        return r;
    }

    QStringList trendFiles() const {
        QStringList out;
        for (const QString& f : allFiles())
            if (f.endsWith(".Dat") && f.contains("/Data/")) out << f;
        return out;
    }
    QByteArray trendBytes() const {
        QByteArray out;
        for (const QString& f : trendFiles()) out += fileBytes(tempDir().filePath(f));
        return out;
    }
    int heads(int types) const {
        return int(rows("SELECT COUNT(*) AS n FROM Log_head WHERE Types=?", {types}).toInt(0, "n"));
    }
};

TEST_F(TrendFileOwnerTest, ADownloadNeverWritesOverAnotherStoredLogsTrendFile) {
    // Two instruments without serial numbers: their logs of one moment share the name "..._".
    const Import first = download(onemoment::image("", 11, "ANN"));
    ASSERT_TRUE(first.intervalsRead && first.alarmsRead) << first.failLines.toStdString();
    ASSERT_EQ(trendFiles().size(), 2) << trendFiles().join(' ').toStdString();
    const QByteArray before = trendBytes();

    const Import second = download(onemoment::image("", 77, "BEN"));
    EXPECT_FALSE(second.intervalsRead);
    EXPECT_FALSE(second.alarmsRead);
    EXPECT_TRUE(second.intervalError);
    EXPECT_TRUE(second.alarmError);
    EXPECT_EQ(second.failLines.count("its trend file belongs to another log"), 2)
        << second.failLines.toStdString();
    EXPECT_EQ(trendBytes(), before) << "the first instrument's readings stay as they were";
    EXPECT_EQ(heads(records::kTypeInterval), 1);
    EXPECT_EQ(heads(records::kTypeAlarmTrend), 1);

    // The first instrument downloaded again owns its files: they are written as before.
    const Import again = download(onemoment::image("", 11, "ANN"));
    EXPECT_TRUE(again.intervalsRead && again.alarmsRead) << again.failLines.toStdString();
    EXPECT_FALSE(again.intervalError || again.alarmError);
    EXPECT_EQ(trendBytes(), before);
    EXPECT_EQ(heads(records::kTypeInterval), 1);
}

TEST_F(TrendFileOwnerTest, OldNamedFilesTakeTheirLogsPresentNameWhenOnlyThatLogCanClaimThem) {
    // The old naming: "*", "/", "\" and control characters as "_", a leading "." as "_", "%" kept.
    EXPECT_EQ(records::OldTrendFileName("iv05060708_A*B/C\\D\tE"), "iv05060708_A_B_C_D_E.Dat");
    EXPECT_EQ(records::OldTrendFileName(".x%"), "_x%.Dat");

    auto addHead = [&](int types, const QString& names) {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute(
            "INSERT INTO Log_head (SeqNo, Types, Names, SerialNo, StationID, UserID, FolderID) "
            "VALUES (?, ?, ?, 'S', 'T', 'U', '07/24')",
            {db.nextSeqNo("Log_head"), types, names});
    };
    auto file = [&](const QString& name) { return modMain::DataFolder + "/24/07/" + name; };
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(modMain::DataFolder + "/24/07");
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };

    struct Case {
        std::vector<std::pair<int, QString>> logs;  // head rows
        QString oldName;                            // the file as the old naming left it
        QString presentName;                        // where the first log looks for it today
        bool renamed;
    };
    const Case cases[] = {
        // The one log the old name can stand for.
        {{{records::kTypeInterval, "iv01_AB*1"}}, "iv01_AB_1.Dat", "iv01_AB%2A1.Dat", true},
        {{{records::kTypeBarHole, "iv02_A/B"}}, "iv02_A_B.Dat", "iv02_A%2FB.Dat", true},
        {{{records::kTypeAlarmTrend, "al03_50%"}}, "al03_50%.Dat", "al03_50%25.Dat", true},
        // The log whose present name it is owns it.
        {{{records::kTypeInterval, "iv04_CD*1"}, {records::kTypeInterval, "iv04_CD_1"}},
         "iv04_CD_1.Dat",
         "iv04_CD%2A1.Dat",
         false},
        // Two logs could claim it: their readings cannot be told apart.
        {{{records::kTypeInterval, "iv05_EF*1"}, {records::kTypeAlarmTrend, "iv05_EF/1"}},
         "iv05_EF_1.Dat",
         "iv05_EF%2A1.Dat",
         false},
        // An event log keeps no trend file.
        {{{records::kTypeAlarmEvents, "iv06_GH*1"}}, "iv06_GH_1.Dat", "iv06_GH%2A1.Dat", false},
    };
    for (const Case& c : cases) {
        for (const auto& [types, names] : c.logs) addHead(types, names);
        write(c.oldName, c.oldName.toUtf8());
    }
    // A log whose present file is there already keeps both files as they are.
    addHead(records::kTypeInterval, "iv07_IJ*1");
    write("iv07_IJ_1.Dat", "old");
    write("iv07_IJ%2A1.Dat", "present");

    EXPECT_EQ(records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldName.toStdString());
        EXPECT_EQ(fileBytes(file(c.presentName)), c.renamed ? c.oldName.toUtf8() : QByteArray());
        EXPECT_EQ(QFile::exists(file(c.oldName)), !c.renamed);
    }
    EXPECT_EQ(fileBytes(file("iv07_IJ_1.Dat")), "old");
    EXPECT_EQ(fileBytes(file("iv07_IJ%2A1.Dat")), "present");
    EXPECT_EQ(records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder), 0) << "once only";
}

TEST_F(TrendFileOwnerTest, AnOldNamedFileOpensWithItsLogAgainAfterTheRename) {
    ASSERT_TRUE(download(onemoment::image("AB*1", 11)).intervalsRead);
    const platform::RecordSet head = rows("SELECT SeqNo, FolderID, Names FROM Log_head WHERE Types=1");
    const QString present = modTrendFile::TrendFilePath(head.toText(0, "FolderID"), head.toText(0, "Names"));
    const QString old = QFileInfo(present).dir().filePath(records::OldTrendFileName(head.toText(0, "Names")));
    ASSERT_TRUE(QFile::rename(present, old));  // as the old naming stored it

    EXPECT_EQ(records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder), 1);
    clsInterval log;
    log.ClearDatas();
    log.setSeqNo(qint32(head.toInt(0, "SeqNo")));
    log.ReLoad();
    ASSERT_EQ(log.DataCount(), 5);
    EXPECT_EQ(log.GasValue(0, 4).toFloat(), 11.0f);
}

}  // namespace

// Under the old naming "%" was kept, so the old file of "..._A%2A1" is the present name of "..._A*1".
// That file may hold either log's readings: it is left where it is, named in the trace, and the
// second log neither shows it as its own nor writes its next download over it.
TEST_F(TrendFileOwnerTest, AnotherLogsOldNamedFileIsNeverReadOrWrittenAsThisLogs) {
    ASSERT_TRUE(download(onemoment::image("A%2A1", 11)).intervalsRead);
    ASSERT_TRUE(download(onemoment::image("A*1", 77)).intervalsRead);
    struct Log {
        qint64 seqNo;
        int types;
        QString present, old;
    };
    std::vector<Log> logs;  // the "A*1" logs first: their present files are the other logs' old ones
    const platform::RecordSet heads =
        rows("SELECT SeqNo, Types, FolderID, Names FROM Log_head ORDER BY SerialNo DESC, Types");
    for (int r = 0; r < heads.rowCount(); ++r) {
        const QString present =
            modTrendFile::TrendFilePath(heads.toText(r, "FolderID"), heads.toText(r, "Names"));
        logs.push_back(
            {heads.toInt(r, "SeqNo"), int(heads.toInt(r, "Types")), present,
             QFileInfo(present).dir().filePath(records::OldTrendFileName(heads.toText(r, "Names")))});
    }
    ASSERT_EQ(logs.size(), 4u);
    for (const Log& l : logs) ASSERT_TRUE(QFile::rename(l.present, l.old)) << l.old.toStdString();
    ASSERT_EQ(logs[0].present, logs[2].old);
    const QByteArray asLeft = trendBytes();

    {
        CaughtTraces traces;
        EXPECT_EQ(records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder), 0);
        EXPECT_EQ(trendBytes(), asLeft);
        for (const Log& l : {logs[0], logs[1]})
            EXPECT_EQ(traces.lines().filter(QFileInfo(l.present).fileName()).size(), 1)
                << traces.lines().join('\n').toStdString();
    }

    clsInterval interval;
    interval.ClearDatas();
    interval.setSeqNo(qint32(logs[0].seqNo));
    interval.ReLoad();
    EXPECT_EQ(interval.DataCount(), 0)
        << "not the readings of the other log (" << interval.GasValue(0, 0).toFloat() << ")";
    clsAlarm alarm;
    alarm.ClearDatas();
    alarm.setSeqNo(qint32(logs[1].seqNo));
    alarm.ReLoad();
    EXPECT_EQ(alarm.DataCount(), 0);

    const Import again = download(onemoment::image("A*1", 77));
    EXPECT_TRUE(again.intervalError && again.alarmError);
    EXPECT_EQ(again.failLines.count("its trend file belongs to another log"), 2)
        << again.failLines.toStdString();
    EXPECT_TRUE(trendBytes() == asLeft) << "the other log's readings stay as they were";

    // Nor does the first log make its present file: its old-named file would then count as the second
    // log's alone.
    const Import first = download(onemoment::image("A%2A1", 11));
    EXPECT_TRUE(first.intervalError && first.alarmError);
    EXPECT_TRUE(trendBytes() == asLeft);
    interval.ClearDatas();
    interval.setSeqNo(qint32(logs[0].seqNo));
    interval.ReLoad();
    EXPECT_EQ(interval.DataCount(), 0);
}
