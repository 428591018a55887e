// Trend files: 28-byte records written and read back bit-exact, the 0 and -100 rules, the buffered
// writer against the single-value writer, paths that stay inside the data folder, failures told by
// their step, file and cause, and the sync of every file written and its folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "core/modMain.h"
#include "core/modTrendFile.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FsyncProbe.h"

namespace tf = modTrendFile;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

float floatAt(const QByteArray& bytes, qsizetype offset) {
    const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + offset);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double doubleAt(const QByteArray& bytes, qsizetype offset) {
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData() + offset);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

struct Write {
    qint32 n;
    int gas;
    float value;
    double date;
};

class TrendFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes through the single-value operation, one open per call as the parsers' callers may do.
    void writeEach(const QString& file, const std::vector<Write>& writes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (const Write& w : writes) ASSERT_TRUE(tf::WriteTrendValue(w.n, f, w.gas, w.value, w.date));
    }

    void writeBuffered(const QString& file, const std::vector<Write>& writes) {
        tf::TrendFileWriter writer;
        ASSERT_TRUE(writer.open(file));
        for (const Write& w : writes) ASSERT_TRUE(writer.writeValue(w.n, w.gas, w.value, w.date));
        ASSERT_TRUE(writer.close());
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(TrendFileTest, RecordLayoutIsBitExact) {
    const double d1 = platform::makeDate(2015, 6, 23, 10, 5, 3);
    const double d2 = platform::makeDate(2015, 6, 23, 10, 6, 3);
    writeEach(path("a.Dat"), {{1, 1, 20.9f, d1}, {1, 5, -118.0f, d1}, {2, 3, 0.0f, d2}, {2, 1, 12.5f, d2}});
    const QByteArray bytes = readAll(path("a.Dat"));
    ASSERT_EQ(bytes.size(), 56);
    EXPECT_EQ(doubleAt(bytes, 0), d1);
    EXPECT_EQ(floatAt(bytes, 8), 20.9f);     // gas 1
    EXPECT_EQ(floatAt(bytes, 12), 0.0f);     // gas 2 never written
    EXPECT_EQ(floatAt(bytes, 24), -118.0f);  // gas 5: codes stored unchanged
    EXPECT_EQ(doubleAt(bytes, 28), d2);
    EXPECT_EQ(floatAt(bytes, 36), 12.5f);
    EXPECT_EQ(floatAt(bytes, 44), -100.0f);  // 0 for gas 3 of record 2 lands at 44 as -100

    QFile f(path("a.Dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(tf::ReadTrendValue(2, f, 3), 0.0f);
    EXPECT_EQ(tf::ReadTrendValue(1, f, 2), -101.0f);
    EXPECT_EQ(tf::ReadTrendValue(1, f, 1), 20.9f);
    EXPECT_EQ(tf::ReadTrendValue(9, f, 1), -101.0f);  // beyond the end: never written
}

TEST_F(TrendFileTest, AFirstWriteBeyondTheEndLeavesZeroRecords) {
    const double d = platform::makeDate(2015, 1, 9, 9, 30, 15);
    writeEach(path("b.Dat"), {{5, 1, 7.0f, d}});
    EXPECT_EQ(readAll(path("b.Dat")).size(), 5 * 28);  // whole records, so the length counts record 5
    QFile f(path("b.Dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(tf::ReadTrendValue(5, f, 1), 7.0f);
    EXPECT_EQ(tf::ReadTrendValue(5, f, 2), -101.0f);
    // The zero records before it are no samples (never one dated 1899-12-30): the read of samples
    // ends at the first of them, as at damage.
    bool damaged = false;
    const auto records = tf::ReadTrendRecords(path("b.Dat"), -1, &damaged);
    ASSERT_TRUE(records);
    EXPECT_TRUE(records->empty());
    EXPECT_TRUE(damaged);
}

TEST(TrendValueMapping, ZeroAndMinusHundredRules) {
    struct Case {
        float written, stored, readBack;
    };
    const Case cases[] = {{0.0f, -100.0f, 0.0f},       {-101.0f, -101.0f, -101.0f},
                          {-118.0f, -118.0f, -118.0f}, {-121.0f, -121.0f, -121.0f},
                          {20.9f, 20.9f, 20.9f},       {-100.0f, -100.0f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(tf::ToStoredValue(c.written), c.stored) << c.written;
        EXPECT_EQ(tf::FromStoredValue(tf::ToStoredValue(c.written)), c.readBack) << c.written;
    }
    EXPECT_EQ(tf::FromStoredValue(0.0f), -101.0f);
}

TEST_F(TrendFileTest, BufferedWriterWritesTheSameBytes) {
    // Gases run on with their own counters, as a parse writes them: interleaved and out of order,
    // a gap, and records far enough apart to use several cache chunks.
    std::vector<Write> writes;
    for (qint32 n = 1; n <= 3000; ++n) writes.push_back({n, 1, n % 7 == 0 ? 0.0f : n * 0.5f, 42000.0 + n});
    for (qint32 n = 1; n <= 1200; ++n) writes.push_back({n, 3, -118.0f, 42000.0 + n});
    writes.push_back({9000, 5, 3.25f, 43000.0});
    writes.push_back({2, 2, 1.0f, 41000.0});
    writeEach(path("each.Dat"), writes);
    writeBuffered(path("buffered.Dat"), writes);
    EXPECT_EQ(readAll(path("buffered.Dat")), readAll(path("each.Dat")));
    EXPECT_EQ(readAll(path("buffered.Dat")).size(), 9000 * 28);
}

// Whatever holds a trend file's name, the log's records replace it whole: no old byte stays past
// them, a link is replaced and its target (outside the data folder) left as it was, and a folder,
// which nothing can replace, fails the open and stays.
TEST_F(TrendFileTest, TheWrittenFileReplacesWhateverHeldItsName) {
    QTemporaryDir outside;
    const QByteArray outsideBytes(50 * 28, '\x22');
    struct Case {
        const char* what;
        std::function<void(const QString& path, const QString& target)> prepare;
    };
    const auto plain = [](qsizetype size) {
        return [size](const QString& path, const QString&) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(size, '\x11'));
        };
    };
    const auto link = [](const QString& path, const QString& target) {
        ASSERT_TRUE(QFile::link(target, path));
    };
    const std::vector<Case> cases = {
        {"nothing", [](const QString&, const QString&) {}},
        {"a longer file", plain(100 * 28)},
        {"a shorter file", plain(13)},
        {"a link to a file outside", link},
        {"a dangling link",
         [](const QString& path, const QString& target) {
             ASSERT_TRUE(QFile::link(target + ".missing", path));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        const QString file = data.filePath("x.Dat");
        const QString target = outside.filePath("target.bin");
        {
            QFile t(target);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            t.write(outsideBytes);
        }
        c.prepare(file, target);
        writeBuffered(file, {{1, 1, 5.0f, 1.0}, {2, 2, 6.0f, 2.0}});
        writeEach(path("expected.Dat"), {{1, 1, 5.0f, 1.0}, {2, 2, 6.0f, 2.0}});
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_EQ(readAll(file), readAll(path("expected.Dat")));
        EXPECT_EQ(readAll(target), outsideBytes);
        EXPECT_FALSE(QFileInfo::exists(target + ".missing"));
        EXPECT_EQ(QDir(data.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                  QStringList{"x.Dat"});
    }

    const QString folder = path("folder.Dat");
    ASSERT_TRUE(QDir().mkpath(folder + "/inside"));
    tf::TrendFileWriter writer;
    EXPECT_FALSE(writer.open(folder));
    EXPECT_EQ(writer.error().failure().step, tf::TrendFileStep::Open);
    EXPECT_EQ(writer.error().failure().error, EISDIR);
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
}

// A write that fails, or a writer let go without its close, leaves the file it would replace as it
// was and nothing beside it; a person's copy beside it, of whatever name, stays.
TEST_F(TrendFileTest, AnUnfinishedWriteLeavesTheOldFile) {
    const QString file = path("x.Dat");
    const QByteArray old(3 * 28, '\x33');
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        QFile copy(file + ".Ab12Cd");
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("a person's copy");
    }
    {
        tf::TrendFileWriter w;
        ASSERT_TRUE(w.open(file));
        ASSERT_TRUE(w.writeValue(7, 1, 1.0f, 1.0));
        ASSERT_TRUE(w.flush());
    }
    {
        tf::TrendFileWriter w;
        ASSERT_TRUE(w.open(file));
        bool written = true;
        {
            testsupport::FileSizeLimit limit(64 * 1024);
            for (qint32 n = 1; n <= 20000 && written; ++n) written = w.writeValue(n, 1, 1.0f, 1.0);
            written = written && w.close();
        }
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(readAll(file + ".Ab12Cd"), "a person's copy");
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden),
        (QStringList{"x.Dat", "x.Dat.Ab12Cd"}));
}

TEST_F(TrendFileTest, BufferedWriterFlushesEarlyOnHugeLogs) {
    // More cache chunks than it keeps: part of the file is written before close.
    std::vector<Write> writes;
    for (qint32 k = 0; k < 300; ++k) writes.push_back({k * 2048 + 1, 2, float(k), double(k)});
    writes.push_back({1, 1, 9.0f, 7.0});  // back to a chunk already flushed
    writeEach(path("each.Dat"), writes);
    writeBuffered(path("buffered.Dat"), writes);
    EXPECT_EQ(readAll(path("buffered.Dat")), readAll(path("each.Dat")));
}

TEST_F(TrendFileTest, WriterReportsAFileItCannotOpen) {
    tf::TrendFileWriter writer;
    EXPECT_FALSE(writer.open(path("no/such/folder/x.Dat")));
    EXPECT_FALSE(writer.writeValue(1, 1, 1.0f, 1.0));
    EXPECT_FALSE(writer.errorString().isEmpty());
}

TEST_F(TrendFileTest, ReadTrendRecordsLimitsAndMissingFiles) {
    EXPECT_FALSE(tf::ReadTrendRecords(path("missing.Dat")));
    const double d = platform::makeDate(2015, 1, 9, 9, 30, 0);
    writeEach(path("odd.Dat"), {{1, 1, 1.0f, d}, {2, 1, 2.0f, d}, {3, 1, 3.0f, d}});
    {
        QFile f(path("odd.Dat"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(5, '\x01'));  // a stray partial record is not read
    }
    EXPECT_EQ(tf::ReadTrendRecords(path("odd.Dat"))->size(), 3u);
    EXPECT_EQ(tf::ReadTrendRecords(path("odd.Dat"), 2)->size(), 2u);
}

TEST_F(TrendFileTest, ADamagedRecordEndsTheRead) {
    const double d = platform::makeDate(2015, 1, 9, 9, 30, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Write second;  // record 2 of three
        qint32 maxRecords;
        size_t read;
        bool damaged;
    };
    const Case cases[] = {
        {"sound", {2, 1, 5.0f, d + 1}, -1, 3, false},
        {"dated NaN", {2, 1, 5.0f, nan}, -1, 1, true},
        {"dated 10000-01-01", {2, 1, 5.0f, platform::kLastCalendarDay + 1.0}, -1, 1, true},
        {"dated 0099-12-31", {2, 1, 5.0f, platform::kFirstCalendarDay - 1.0}, -1, 1, true},
        {"a value NaN", {2, 4, float(nan), d + 1}, -1, 1, true},
        {"a value infinite", {2, 5, -std::numeric_limits<float>::infinity(), d + 1}, -1, 1, true},
        {"damaged past the records read", {2, 1, 5.0f, nan}, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString::fromLatin1(c.what) + ".Dat");
        writeEach(file, {{1, 1, 5.0f, d}, c.second, {3, 1, 5.0f, d + 2}});
        bool damaged = !c.damaged;
        const auto records = tf::ReadTrendRecords(file, c.maxRecords, &damaged);
        ASSERT_TRUE(records);
        EXPECT_EQ(records->size(), c.read);
        EXPECT_EQ(damaged, c.damaged);
        EXPECT_EQ(records->front().date, d);
    }
}

TEST(TrendFilePath, BuildsTheMonthFolderPath) {
    // A "*" is escaped, so the log of serial number "A_B" keeps a file of its own.
    EXPECT_EQ(tf::TrendFilePath("/data/Data", "06/15", "iv23100503_A*B"),
              QStringLiteral("/data/Data/15/06/iv23100503_A%2AB.Dat"));
    EXPECT_EQ(tf::TrendFilePath("/data/Data", "06/15", "iv23100503_A_B"),
              QStringLiteral("/data/Data/15/06/iv23100503_A_B.Dat"));
    EXPECT_EQ(tf::TrendFilePath("/data/Data/", "03/14", "al07090509_SN001"),
              QStringLiteral("/data/Data/14/03/al07090509_SN001.Dat"));
    EXPECT_EQ(tf::StarToUnderscore("**a*"), QStringLiteral("__a_"));
}

TEST(TrendFilePath, NamesFromOutsideStayInsideTheDataFolder) {
    QTemporaryDir dir;
    const QString data = dir.filePath("Data");
    for (const char* name : {"../x", "..", "iv01020304_../../x", "a\\..\\..\\b", "/etc/passwd", ".hidden"}) {
        const QString p = tf::TrendFilePath(data, "01/15", QString::fromLatin1(name));
        ASSERT_FALSE(p.isEmpty()) << name;
        EXPECT_TRUE(p.startsWith(data + "/15/01/")) << qPrintable(p);
        EXPECT_EQ(QFileInfo(p).absolutePath(), QDir::cleanPath(data + "/15/01")) << qPrintable(p);
    }
    // A FolderID that is not "mm/yy" names no file.
    for (const char* folder : {"", "6/15", "../..", "ab/cd", "01/15/x", "01\\15"})
        EXPECT_TRUE(tf::TrendFilePath(data, QString::fromLatin1(folder), "x").isEmpty()) << folder;
    EXPECT_TRUE(tf::TrendFilePath(QString(), "01/15", "x").isEmpty());
}

TEST(TrendFolders, MakesYearAndMonthFoldersAndDeletesTheTree) {
    QTemporaryDir dir;
    const QString data = dir.filePath("Data");
    ASSERT_TRUE(QDir().mkpath(data));
    EXPECT_TRUE(tf::MakeTrendFolders(data, "03/14"));
    EXPECT_TRUE(QFileInfo(data + "/14/03").isDir());
    EXPECT_TRUE(tf::MakeTrendFolders(data, "03/14"));  // already there
    EXPECT_FALSE(tf::MakeTrendFolders(data, "../.."));

    // A name that exists as a file cannot hold the month folder.
    QFile blocker(data + "/15");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    tf::TrendFileFailure failure;
    EXPECT_FALSE(tf::MakeTrendFolders(data, "01/15", &failure));
    EXPECT_EQ(failure.step, tf::TrendFileStep::Open);
    EXPECT_EQ(failure.path, data + "/15/01");
    EXPECT_EQ(failure.error, ENOTDIR);

    {
        tf::TrendFileWriter w;
        ASSERT_TRUE(w.open(tf::TrendFilePath(data, "03/14", "al07090509_SN001")));
        w.writeValue(1, 1, 1.0f, 1.0);
    }
    tf::DeleteFolderTree(data);
    EXPECT_FALSE(QFileInfo::exists(data));
    tf::DeleteFolderTree(data);  // a missing folder is no error
}

// ---- Failures and the sync

namespace {

// Records each file and folder whose sync reaches the system (not a hook a dropped sync would still
// call), under the test's own folder; an errno from `failWith` fails the path it names. A file is
// recorded with the bytes it held as it was synced.
struct SyncRecorder {
    explicit SyncRecorder(const QString& folder) : under(folder + "/") {
        tf::SyncWrittenFiles();  // what other tests of this program left to sync
        fsyncs.emplace([this](const testsupport::FsyncCall& call) {
            if (!call.path.startsWith(under) && call.path + "/" != under) return 0;
            synced << call.path;
            if (!call.folder) bytes[call.path] = call.contents();
            return failWith.value(call.path, 0);
        });
    }
    QString under;
    QStringList synced;
    QHash<QString, QByteArray> bytes;
    QHash<QString, int> failWith;
    std::optional<testsupport::FsyncProbe> fsyncs;
};

void writeOne(const QString& path) {
    tf::TrendFileWriter w;
    ASSERT_TRUE(w.open(path)) << qPrintable(path);
    ASSERT_TRUE(w.writeValue(3, 1, 1.5f, 1.0));
    ASSERT_TRUE(w.close());
}

}  // namespace

TEST(TrendFileSync, EveryFileWrittenOnceThenEveryFolderThatChangedOnce) {
    QTemporaryDir dir;
    const QString data = QFileInfo(dir.path()).canonicalFilePath() + "/Data";
    ASSERT_TRUE(QDir().mkpath(data + "/13/12"));
    SyncRecorder recorder(data);
    ASSERT_TRUE(tf::MakeTrendFolders(data, "03/14"));  // a year and a month folder made
    ASSERT_TRUE(tf::MakeTrendFolders(data, "04/14"));  // a month folder made in it
    ASSERT_TRUE(tf::MakeTrendFolders(data, "12/13"));  // both there already
    const QString a = data + "/14/03/a.Dat", b = data + "/14/03/b.Dat", c = data + "/14/04/c.Dat";
    const QString d = data + "/13/12/d.Dat";
    for (const QString& path : {a, b, c, d, a}) writeOne(path);  // a twice

    EXPECT_FALSE(tf::SyncWrittenFiles());
    // Files first, so no folder is synced before the bytes of a file it names.
    EXPECT_EQ(recorder.synced, (QStringList{d, a, b, c, data, data + "/13/12", data + "/14", data + "/14/03",
                                            data + "/14/04"}));
    // Each file synced whole, in its place.
    for (const QString& path : {a, b, c, d})
        EXPECT_EQ(recorder.bytes.value(path).size(), tf::TrendFileLength(3));
    recorder.synced.clear();
    EXPECT_FALSE(tf::SyncWrittenFiles());
    EXPECT_TRUE(recorder.synced.isEmpty());
}

TEST(TrendFileSync, TheFirstFailureEndsTheSyncAndWhatIsLeftWaitsForTheNext) {
    QTemporaryDir dir;
    const QString data = QFileInfo(dir.path()).canonicalFilePath() + "/Data";
    ASSERT_TRUE(QDir().mkpath(data + "/14/03"));
    SyncRecorder recorder(data);
    const QString a = data + "/14/03/a.Dat", b = data + "/14/03/b.Dat", gone = data + "/14/03/c.Dat";
    for (const QString& path : {a, b, gone}) writeOne(path);
    ASSERT_TRUE(QFile::remove(gone));  // taken away again: nothing to sync, no failure
    recorder.failWith[b] = EIO;

    const auto failure = tf::SyncWrittenFiles();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, tf::TrendFileStep::Sync);
    EXPECT_EQ(failure->path, b);
    EXPECT_EQ(failure->error, EIO);
    EXPECT_EQ(recorder.synced, (QStringList{a, b}));

    recorder.synced.clear();
    recorder.failWith.clear();
    EXPECT_FALSE(tf::SyncWrittenFiles());
    EXPECT_EQ(recorder.synced, (QStringList{b, data + "/14/03"}));
}

TEST(TrendFileWriterFailures, CarryTheirStepFileAndCause) {
    QTemporaryDir dir;
    {
        tf::TrendFileWriter w;
        const QString missing = dir.filePath("no/such/x.Dat");
        EXPECT_FALSE(w.open(missing));
        const tf::TrendFileFailure f = w.error().failure();
        EXPECT_EQ(f.step, tf::TrendFileStep::Open);
        EXPECT_EQ(f.path, missing);
        EXPECT_EQ(f.error, ENOENT);
    }
    // A file that cannot grow past 64 KiB, as a disk that fills: the records up to the limit are
    // written, the write that crosses it fails, and so does the close.
    const QString big = dir.filePath("big.Dat");
    tf::TrendFileWriter w;
    ASSERT_TRUE(w.open(big));
    bool written = true;
    {
        testsupport::FileSizeLimit limit(64 * 1024);
        for (qint32 n = 1; n <= 20000 && written; ++n) written = w.writeValue(n, 1, 1.0f, 1.0);
        written = written && w.close();
    }
    EXPECT_FALSE(written);
    const tf::TrendFileFailure f = w.error().failure();
    EXPECT_EQ(f.step, tf::TrendFileStep::Write);
    EXPECT_EQ(f.path, big);
    EXPECT_EQ(f.error, EFBIG);
    EXPECT_EQ(w.errorString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
}

TEST(TrendFileFailureText, NamesTheFileUnderTheDataLocationAndTheCauseInTheUsersWords) {
    const QString before = modMain::DataLocation;
    modMain::DataLocation = QStringLiteral("/srv/zd");
    const QString file = QStringLiteral("/srv/zd/Data/26/02/al03142000_SIM0001.Dat");
    struct Case {
        tf::TrendFileStep step;
        int error;
        const char* english;
    };
    const Case cases[] = {
        {tf::TrendFileStep::Write, ENOSPC,
         "Cannot write Data/26/02/al03142000_SIM0001.Dat: no space left on the disk"},
        {tf::TrendFileStep::Write, EDQUOT,
         "Cannot write Data/26/02/al03142000_SIM0001.Dat: the disk quota is used up"},
        {tf::TrendFileStep::Open, EACCES,
         "Cannot create or open Data/26/02/al03142000_SIM0001.Dat: no permission to write there"},
        {tf::TrendFileStep::Open, EPERM,
         "Cannot create or open Data/26/02/al03142000_SIM0001.Dat: no permission to write there"},
        {tf::TrendFileStep::Open, EROFS,
         "Cannot create or open Data/26/02/al03142000_SIM0001.Dat: the disk is read-only"},
        {tf::TrendFileStep::Sync, EIO,
         "Cannot finish writing Data/26/02/al03142000_SIM0001.Dat to the disk: the disk reported a read or "
         "write error"},
        {tf::TrendFileStep::Write, EFBIG,
         "Cannot write Data/26/02/al03142000_SIM0001.Dat: the file would be larger than the system allows"},
    };
    platform::setUiLanguage(platform::UiLanguage::English);
    for (const Case& c : cases) EXPECT_EQ(tf::FailureText({c.step, file, c.error}).toStdString(), c.english);
    // Any other cause in the system's words; a path outside the data location whole.
    EXPECT_EQ(
        tf::FailureText({tf::TrendFileStep::Write, "/mnt/x.Dat", ENXIO}),
        "Cannot write /mnt/x.Dat: the system reported: " + QString::fromLocal8Bit(std::strerror(ENXIO)));

    platform::setUiLanguage(platform::UiLanguage::Japanese);
    EXPECT_EQ(
        tf::FailureText({tf::TrendFileStep::Write, file, ENOSPC}),
        QStringLiteral(
            "Data/26/02/al03142000_SIM0001.Dat に書き込めません。原因: ディスクの空き容量がありません"));
    EXPECT_EQ(
        tf::FailureText({tf::TrendFileStep::Sync, file, EIO}),
        QStringLiteral("Data/26/02/al03142000_SIM0001.Dat のディスクへの書き込みを完了できません。原因: "
                       "ディスクの読み書きでエラーが発生しました"));
    platform::setUiLanguage(platform::UiLanguage::System);
    modMain::DataLocation = before;
}
