// Whose trend file is whose: a download never writes over the trend file of another stored log (two
// instruments without serial numbers whose logs started in the same second have one log name), and
// trend files named before "*", "/" and the like were escaped get their log's present name when
// that cannot hand one log's readings to another.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <functional>

#include "core/modTrendFile.h"
#include "records/LogStore.h"
#include "records/LogType.h"
#include "records/OldTrendFileNames.h"
#include "records/clsAlarms.h"
#include "records/clsIntervals.h"
#include "tests/records/OneMomentImage.h"
#include "tests/records/TrendTestSupport.h"
#include "tests/support/CaughtTraces.h"
#include "tests/support/FatLikeFileSystem.h"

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
        {{{records::kTypeBarHole, "iv02_A/B"}}, "iv02_A_B.Dat", "bh02_A%2FB.Dat", true},
        // A bar-hole measurement's file named as an interval trend's, before each kind had its own.
        {{{records::kTypeBarHole, "iv08_KL1"}}, "iv08_KL1.Dat", "bh08_KL1.Dat", true},
        {{{records::kTypeBarHole, "iv09_M/1"}}, "iv09_M%2F1.Dat", "bh09_M%2F1.Dat", true},
        // An interval trend begun in the same second wrote that file too: neither's alone.
        {{{records::kTypeBarHole, "iv10_NO1"}, {records::kTypeInterval, "iv10_NO1"}},
         "iv10_NO1.Dat",
         "bh10_NO1.Dat",
         false},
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

    EXPECT_EQ(records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder), 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldName.toStdString());
        EXPECT_EQ(fileBytes(file(c.presentName)), c.renamed ? c.oldName.toUtf8() : QByteArray());
        EXPECT_EQ(QFile::exists(file(c.oldName)), !c.renamed);
    }
    EXPECT_EQ(fileBytes(file("iv07_IJ_1.Dat")), "old");
    EXPECT_EQ(fileBytes(file("iv07_IJ%2A1.Dat")), "present");
    EXPECT_EQ(records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder), 0) << "once only";
}

// Where the file system cannot rename without replacing nor link (a FAT or exFAT stick, an NFS share),
// a bar-hole measurement's file named as an interval trend's, and a file of the old naming, take their
// present names: each once, nothing left twice and nothing told.
TEST_F(TrendFileOwnerTest, OldNamedFilesTakeTheirPresentNameWhereTheFileSystemCannotRenameWithoutReplacing) {
    const QString folder = modMain::DataFolder + "/24/07";
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        int types;
        QString names, oldName, presentName;
    };
    const Case cases[] = {{records::kTypeBarHole, "iv08_KL1", "iv08_KL1.Dat", "bh08_KL1.Dat"},
                          {records::kTypeInterval, "iv01_AB*1", "iv01_AB_1.Dat", "iv01_AB%2A1.Dat"}};
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        for (const Case& c : cases) {
            db.execute(
                "INSERT INTO Log_head (SeqNo, Types, Names, SerialNo, StationID, UserID, FolderID) "
                "VALUES (?, ?, ?, 'S', 'T', 'U', '07/24')",
                {db.nextSeqNo("Log_head"), c.types, c.names});
            QFile f(folder + "/" + c.oldName);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.oldName.toUtf8());
        }
    }
    EXPECT_TRUE(testsupport::inFatLikeChild([] {
        QStringList notRenamed;
        EXPECT_EQ(records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder, &notRenamed), 2);
        EXPECT_TRUE(notRenamed.isEmpty()) << notRenamed.join('\n').toStdString();
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldName.toStdString());
        EXPECT_EQ(fileBytes(folder + "/" + c.presentName), c.oldName.toUtf8());
        EXPECT_FALSE(QFile::exists(folder + "/" + c.oldName));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A link in the present name's place (dangling, or to a file outside) is never written through, nor
// replaced: the old-named file keeps its name and its readings, and nothing is made outside.
TEST_F(TrendFileOwnerTest, ALinkInThePresentNamesPlaceStaysAndNothingIsWrittenThroughIt) {
    QTemporaryDir outside;
    const QString missing = outside.filePath("made outside"), someone = outside.filePath("someone's");
    {
        QFile f(someone);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone's\n");
    }
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute(
            "INSERT INTO Log_head (SeqNo, Types, Names, SerialNo, StationID, UserID, FolderID) "
            "VALUES (?, ?, 'iv11_PQ1', 'S', 'T', 'U', '07/24')",
            {db.nextSeqNo("Log_head"), records::kTypeBarHole});
    }
    const QString folder = modMain::DataFolder + "/24/07";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString old = folder + "/iv11_PQ1.Dat", present = folder + "/bh11_PQ1.Dat";
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("readings");
    }
    for (const QString& pointsAt : {missing, someone}) {
        SCOPED_TRACE(pointsAt.toStdString());
        ASSERT_TRUE(QFile::link(pointsAt, present));
        EXPECT_EQ(records::RenameOldTrendFiles(modMain::DatabasePath, modMain::DataFolder), 0);
        EXPECT_EQ(fileBytes(old), "readings");
        EXPECT_TRUE(QFileInfo(present).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_EQ(fileBytes(someone), "someone's\n");
        ASSERT_TRUE(QFile::remove(present));
    }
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

namespace {

// Two logs begun in the same second by one instrument, the clock set back onto the first's start: an
// interval trend at 10 s (4 samples) and a log at 60 s (2 samples) that is a bar-hole measurement, or
// an interval trend of another user or of the same head row.
testimage::MemoryImageBuilder twoLogsOneSecond(quint8 secondTags, const QByteArray& secondUser = "USER") {
    using namespace testimage;
    IntervalLog first;
    first.header = LogHeader::withFourGases();
    first.header.gases.resize(1);
    first.header.serialNo = "SIM0001";
    first.header.interval = 10;
    first.header.date = RawDate::of(2024, 3, 3, 8, 0, 0);
    first.sections = {{IntervalRecord::sample(0, 11, 4)}};
    IntervalTrailer trailer;
    trailer.gases = {TrailerGas{.avr = 11, .max = 11, .min = 11}};
    first.trailer = trailer;
    first.dateTrailerAsWritten();

    IntervalLog second = first;
    second.header = LogHeader::withFourGases(secondTags);
    second.header.gases.resize(1);
    second.header.serialNo = "SIM0001";
    second.header.userId = secondUser;
    second.header.interval = 60;
    second.header.date = first.header.date;
    second.header.logNo = 1;
    second.sections = {{IntervalRecord::sample(0, 77, 2)}};
    IntervalTrailer trailer2;
    trailer2.gases = {
        TrailerGas{.tag = quint8(secondTags == 0x42 ? 0x60 : 0x20), .avr = 77, .max = 77, .min = 77}};
    if (secondTags == 0x42) trailer2.endTag = 0x66;
    second.trailer = trailer2;
    second.dateTrailerAsWritten();

    MemoryImageBuilder b;
    b.placeIntervalLogs({first, second});
    return b;
}

}  // namespace

// Whatever holds a new log's file place (a file a deletion cut short or a removed database left, a
// link to a file outside the data location, a dangling link), the log's file replaces it whole: the
// download stores the logs exactly as a download into an empty location does, and nothing outside
// changes. A folder there, which cannot be replaced, is named and its log not stored.
TEST_F(TrendFileOwnerTest, WhateverHoldsANewLogsFilePlaceTheLogIsStoredExactly) {
    const auto image = onemoment::image("SIM0001", 11);
    ASSERT_TRUE(download(image).intervalsRead);
    const QStringList files = trendFiles();
    ASSERT_EQ(files.size(), 2);
    QHash<QString, QByteArray> whole;
    for (const QString& f : files) whole[f] = fileBytes(tempDir().filePath(f));
    const auto counts = [&] {
        QStringList out;
        const platform::RecordSet rs = rows("SELECT Types, Dcount FROM Log_head ORDER BY Types");
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.toText(r, "Types") + ":" + rs.toText(r, "Dcount");
        return out;
    };
    const QStringList storedCounts = counts();
    const auto emptyLocation = [&] {
        platform::Database::open(modMain::DatabasePath).execute("DELETE FROM Log_head");
        for (const QString& f : files) QFile::remove(tempDir().filePath(f));
    };

    QTemporaryDir outside;
    const QString target = outside.filePath("kept.bin");
    const QByteArray outsideBytes(2000 * 28, '\x5A');
    struct Case {
        const char* what;
        std::function<void(const QString& path)> prepare;
    };
    const auto plain = [](qsizetype size) {
        return [size](const QString& path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(size, '\x7B'));
        };
    };
    const std::vector<Case> cases = {
        {"a longer file", plain(2000 * 28)},
        {"a shorter file", plain(3 * 28 + 5)},
        {"a link out", [&](const QString& path) { ASSERT_TRUE(QFile::link(target, path)); }},
        {"a dangling link", [&](const QString& path) { ASSERT_TRUE(QFile::link(target + ".new", path)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyLocation();
        {
            QFile t(target);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            t.write(outsideBytes);
        }
        for (const QString& f : files) c.prepare(tempDir().filePath(f));
        const Import r = download(image);
        EXPECT_TRUE(r.intervalsRead && r.alarmsRead) << r.failLines.toStdString();
        EXPECT_FALSE(r.intervalError || r.alarmError);
        EXPECT_EQ(trendFiles(), files);
        for (const QString& f : files) {
            EXPECT_FALSE(QFileInfo(tempDir().filePath(f)).isSymLink()) << f.toStdString();
            EXPECT_TRUE(fileBytes(tempDir().filePath(f)) == whole[f]) << f.toStdString();
        }
        EXPECT_EQ(counts(), storedCounts);
        EXPECT_TRUE(fileBytes(target) == outsideBytes);
        EXPECT_FALSE(QFileInfo::exists(target + ".new"));
    }

    emptyLocation();
    const QString intervalFile = tempDir().filePath(files.filter("/iv").value(0));
    ASSERT_TRUE(QDir().mkpath(intervalFile + "/inside"));
    clsIntervals logs;
    ASSERT_TRUE(save(image));
    try {
        logs.ReadBinaryLog(imagePath);
        ADD_FAILURE() << "a folder in the file's place was written";
    } catch (const modTrendFile::TrendFileError& e) {
        EXPECT_EQ(e.failure().path, intervalFile);
        EXPECT_EQ(e.failure().error, EISDIR);
    }
    ASSERT_EQ(logs.Count(), 1);
    EXPECT_TRUE(logs.Item(1)->Error());
    EXPECT_TRUE(QFileInfo(intervalFile + "/inside").isDir());
}

// An interval trend and a bar-hole measurement begun in the same second keep a file each: both are
// stored whole at the first download, and later downloads find them stored, refuse nothing and write
// nothing again. A second log of that second and kind keeps off the first one's file: of the same
// head row it is that log read twice, of another user it is refused.
TEST_F(TrendFileOwnerTest, LogsBegunInTheSameSecondNeverShareAFile) {
    const auto barHole = twoLogsOneSecond(0x42);
    const auto file = [](const QString& name) { return modMain::DataFolder + "/24/03/" + name; };
    const QString ivFile = file("iv03080000_SIM0001.Dat");
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const Import r = download(barHole);
        EXPECT_TRUE(r.intervalsRead) << r.failLines.toStdString();
        EXPECT_FALSE(r.intervalError);
        EXPECT_TRUE(r.failLines.isEmpty()) << r.failLines.toStdString();
        EXPECT_EQ(trendFiles().size(), 2);
        const QByteArray iv = fileBytes(ivFile);
        const QByteArray bh = fileBytes(file("bh03080000_SIM0001.Dat"));
        ASSERT_EQ(iv.size(), 4 * 28);
        ASSERT_EQ(bh.size(), 2 * 28);
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(storedRecord(iv, n).values[0], 11.0f);
        for (int n = 1; n <= 2; ++n) EXPECT_EQ(storedRecord(bh, n).values[0], 77.0f);
        const platform::RecordSet heads = rows("SELECT Types, Dcount FROM Log_head ORDER BY Types");
        ASSERT_EQ(heads.rowCount(), 2);
        EXPECT_EQ(heads.toInt(0, "Dcount"), 4);
        EXPECT_EQ(heads.toInt(1, "Dcount"), 2);
    }
    clsIntervals again;
    ASSERT_TRUE(save(barHole));
    ASSERT_TRUE(again.ReadBinaryLog(imagePath));
    EXPECT_TRUE(again.WrittenAgain().empty());

    platform::Database::open(modMain::DatabasePath).execute("DELETE FROM Log_head");
    for (const QString& f : trendFiles()) QFile::remove(tempDir().filePath(f));
    // The same head row twice: stored once, from the first, as every later read finds it stored.
    for (int k = 1; k <= 2; ++k) {
        const Import r = download(twoLogsOneSecond(0x02));
        EXPECT_TRUE(r.intervalsRead) << r.failLines.toStdString();
        EXPECT_TRUE(r.failLines.isEmpty()) << r.failLines.toStdString();
        EXPECT_EQ(heads(records::kTypeInterval), 1);
        EXPECT_EQ(rows("SELECT Dcount FROM Log_head").toInt(0, "Dcount"), 4);
        EXPECT_EQ(fileBytes(ivFile).size(), 4 * 28);
    }

    platform::Database::open(modMain::DatabasePath).execute("DELETE FROM Log_head");
    for (const QString& f : trendFiles()) QFile::remove(tempDir().filePath(f));
    // Another user's log of that second: its file is the first one's.
    const Import other = download(twoLogsOneSecond(0x02, "OTHER"));
    EXPECT_FALSE(other.intervalsRead);
    EXPECT_EQ(other.failLines.count("its trend file belongs to another log"), 1)
        << other.failLines.toStdString();
    EXPECT_EQ(heads(records::kTypeInterval), 1);
    EXPECT_EQ(rows("SELECT UserID, Dcount FROM Log_head").toText(0, "UserID"), "USER");
    EXPECT_EQ(fileBytes(ivFile).size(), 4 * 28);
}

// Two logs of one walk are one stored log exactly when the database would find them under one row: the
// walk asks the key as the database compares it (ASCII letters without regard to case, other letters
// as they are, the date to its whole second, a blank identity as its placeholder), never a comparison
// of its own that folds more or less.
TEST_F(TrendFileOwnerTest, TwoLogsAreOneStoredLogExactlyWhereTheDatabaseFindsOneRow) {
    records::LogHeader a;
    a.Dates = platform::makeDate(2026, 1, 15, 10, 30, 0);
    a.UserID = QStringLiteral("user");
    a.StationID = QStringLiteral("Station Ä");
    a.SerialNo = QStringLiteral("SIM0001");
    struct Case {
        const char* name;
        std::function<void(records::LogHeader&)> change;
        bool same;
    };
    const Case cases[] = {
        {"the same", [](records::LogHeader&) {}, true},
        {"ASCII letters in another case",
         [](records::LogHeader& h) {
             h.UserID = "USER";
             h.SerialNo = "sim0001";
         },
         true},
        {"a letter beyond ASCII in another case", [](records::LogHeader& h) { h.StationID = "Station ä"; },
         false},
        {"the dotted capital I against i",
         [](records::LogHeader& h) { h.SerialNo = QString::fromUtf8("S\u0130M0001"); }, false},
        {"0.4 s later in the same second", [](records::LogHeader& h) { h.Dates += 0.4 / 86400; }, true},
        {"a second later", [](records::LogHeader& h) { h.Dates += 1.0 / 86400; }, false},
        {"another serial number", [](records::LogHeader& h) { h.SerialNo = "SIM0002"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records::LogHeader b = a;
        c.change(b);
        execute(QStringLiteral("DELETE FROM Log_Head"));
        platform::SqlParams key = records::StoredLogKey(a, records::kTypeInterval);
        execute(QStringLiteral("INSERT INTO Log_Head (SeqNo, Dates, UserID, StationID, SerialNo, Types) "
                               "VALUES (1, ?, ?, ?, ?, ?)"),
                key);
        records::DatabaseOnce db(modMain::DatabasePath);
        ASSERT_EQ(records::LogHeadExists(db, b, records::kTypeInterval), c.same);
        EXPECT_EQ(records::SameStoredLog(a, b, records::kTypeInterval), c.same);
        EXPECT_EQ(records::SameStoredLog(b, a, records::kTypeInterval), c.same);
    }
}
