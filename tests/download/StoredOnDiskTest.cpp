// Stored means on disk before the erase. The trend files a download wrote, and the folders whose
// entries changed with them, are synced before the erase command leaves for the instrument. A sync
// that fails, or a disk that fills during the run, holds the erase and is named, the file and the
// cause, in the information and serial logs; once space is freed the next run stores everything
// whole and erases. A disk that fills: a small file system on the data folder where one can be
// mounted (as root), and everywhere a file-size limit on the process, which fails a write past it.
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include <cerrno>
#include <optional>

#include "core/modTrendFile.h"
#include "platform/SaveFile.h"
#include "records/LogType.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/download/TrendFiles.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FsyncProbe.h"
#include "tests/support/KilledWrite.h"
#include "tests/support/SmallDisk.h"

namespace {

namespace tf = modTrendFile;
constexpr long R = DownloadControl::kRed;
// Above the image file and the database, below the large interval log's trend file.
constexpr rlim_t kLimit = 2 * 1024 * 1024;

// Every file and folder under folder, files first, each list sorted: the order of a sync.
QStringList filesThenFolders(const QString& folder) {
    QStringList files, folders{folder};
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        (it.fileInfo().isDir() ? folders : files) << path;
    }
    files.sort();
    folders.sort();
    return files + folders;
}

class StoredOnDiskTest : public ProgramRunFixture {
protected:
    void SetUp() override {
        ProgramRunFixture::SetUp();
        tf::SyncWrittenFiles();  // what other tests of this program left to sync
    }
    void TearDown() override {
        platform::SetCommitProbe({});
        testsupport::fsyncProbe() = {};
        ProgramRunFixture::TearDown();
    }

    // The row of the log of that Names as a read that cut it short leaves it: no samples, events or
    // summary.
    static void cutRowShort(const QString& names) {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute(QStringLiteral("DELETE FROM Interval_Event WHERE RelNo IN (SELECT SeqNo FROM Log_Head "
                                  "WHERE Names = ?)"),
                   {names});
        QString cut = QStringLiteral("UPDATE Log_Head SET Dcount = 0, Last = '1900-01-01 00:00:00'");
        for (int g = 1; g <= 5; ++g)
            cut += QStringLiteral(", Gas%1Avr = -101, Gas%1Max = -101, Gas%1Min = -101").arg(g);
        db.execute(cut + QStringLiteral(" WHERE Names = ?"), {names});
    }
    // The trend file of that name under the data folder.
    static QString trendFilePathNamed(const QString& name) {
        QDirIterator it(modMain::DataFolder, {name}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    bool eraseSent() const {
        const QList<QByteArray> asked = sim.requestBodies();
        return std::any_of(asked.begin(), asked.end(),
                           [](const QByteArray& b) { return b.startsWith("XC,W"); });
    }

    // The lines of the serial log that name a trend file that could not be written or synced.
    QStringList namedFiles(const QString& serialLogText) const {
        QStringList out;
        for (const QString& line : serialLogText.split(QStringLiteral("\r\n")))
            if (line.mid(9).startsWith(QLatin1String("Cannot "))) out << line.mid(9);
        return out;
    }

    // An image of every kind whose seventh interval log is large: 400 runs of 255 samples of one gas,
    // a trend file of 2.9 MB.
    void useImageWithALargeLog() {
        testimage::MemoryImageBuilder b;
        b.image() = everykind::image(2);
        b.fill(0x40000, 0x10000, 0xFF);
        std::vector<testimage::IntervalLog> logs;
        for (int n = 0; n < 6; ++n) logs.push_back(everykind::intervalLog(n, 400));
        logs.push_back(everykind::intervalLog(6, 0));
        // As an instrument writes it: one gas listed, its trailer dated at the last sample.
        logs.back().header.gases.resize(1);
        logs.back().sections = {
            std::vector<testimage::IntervalRecord>(400, testimage::IntervalRecord::sample(0, 150, 255))};
        testimage::TrailerGas& summary = logs.back().trailer->gases[0];
        summary.avr = summary.max = summary.min = 150;
        logs.back().dateTrailerAsWritten();
        b.placeIntervalLogs(logs);
        image = b.image();
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(image), image.size());
    }

    // A disk that fills during a run, through the in-process instrument (where the information log
    // is seen) and through the real program against the simulator program: `limit` sets up the
    // program folder's run (its own process's when inProcess) and gives the cause it must name;
    // `freeSpace` undoes it. The next run stores as a complete read of the same memory does.
    void fillThenFree(const std::function<QString(const QString& folder, bool inProcess)>& limit,
                      const std::function<void()>& freeSpace) {
        useImageWithALargeLog();
        sim.setImage(image);
        const auto reference = completeRead(QStringLiteral("complete"));
        const auto referenceFiles = trendFiles(modMain::DataFolder);
        ASSERT_EQ(referenceFiles.size(), 7u + 4u);  // the interval logs and the alarm trends

        for (const bool inProcess : {true, false}) {
            SCOPED_TRACE(inProcess ? "in process" : "the program");
            const QString folder =
                inProcess ? dir.filePath(QStringLiteral("inprocess")) : newFolder(QStringLiteral("program"));
            const QString cause = limit(folder, inProcess);
            if (cause.isEmpty()) return;
            const QRegularExpression named(
                QStringLiteral("^Cannot write Data/[0-9]{2}/[0-9]{2}/[^/]+\\.Dat: ") +
                QRegularExpression::escape(cause) + QLatin1Char('$'));
            QStringList lines;
            if (inProcess) {
                const int erased = sim.eraseCount();
                {
                    std::optional<testsupport::FileSizeLimit> own;
                    if (m_limit) own.emplace(m_limit);
                    automaticRun(QStringLiteral("inprocess"));
                }
                EXPECT_EQ(sim.eraseCount(), erased);
                lines =
                    namedFiles(testsupport::fileText(QDir(folder).filePath(QStringLiteral("SerialLog.log"))));
                // After the power-off reset, which empties the information log: the files named, each
                // with its log listed as not stored, and why the instrument keeps its logs.
                std::vector<InfoLine> got = stepLines();
                std::vector<InfoLine> wanted;
                int listed = 0;
                for (const QString& line : lines) {
                    wanted.push_back({line, R});
                    const auto next = std::find(got.begin(), got.end(), wanted.back());
                    if (next != got.end() && next + 1 != got.end() &&
                        (next + 1)->text.endsWith(modMain::LoadResText(5487))) {
                        wanted.push_back(*(next + 1));
                        ++listed;
                    }
                }
                EXPECT_EQ(listed, lines.size());
                wanted.push_back({modMain::LoadResText(5472).trimmed(), R});
                wanted.push_back({modMain::LoadResText(5486).trimmed(), R});
                EXPECT_EQ(got, wanted);
            } else {
                const RunResult r = run(folder, {}, testsupport::kProgramRunMs);
                EXPECT_TRUE(r.failed) << r.serialLog.right(2500).toStdString();
                EXPECT_FALSE(r.erased);
                lines = namedFiles(r.serialLog);
            }
            EXPECT_FALSE(lines.isEmpty());
            for (const QString& line : lines) {
                EXPECT_TRUE(named.match(line).hasMatch()) << line.toStdString();
                // The part of a file written is not kept: no log is stored with part of its samples.
                const QString file =
                    line.section(QStringLiteral(": "), 0, 0).mid(QStringLiteral("Cannot write ").size());
                EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(file))) << file.toStdString();
            }

            freeSpace();
            m_limit = 0;
            programSetup = nullptr;
            if (inProcess) {
                const int erased = sim.eraseCount();
                automaticRun(QStringLiteral("inprocess"));
                EXPECT_EQ(sim.eraseCount(), erased + 1);
                EXPECT_EQ(stepLines(), (std::vector<InfoLine>{{modMain::LoadResText(5410).trimmed(),
                                                               DownloadControl::kAutoDone}}));
            } else {
                // The program empties its serial log when it starts; the run waits for the new one.
                QFile::remove(QDir(folder).filePath(QStringLiteral("SerialLog.log")));
                const RunResult r = run(folder, {}, testsupport::kProgramRunMs);
                EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(2500).toStdString();
                EXPECT_TRUE(r.erased);
                EXPECT_TRUE(namedFiles(r.serialLog).isEmpty());
            }
            const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
            EXPECT_TRUE(stored == reference) << difference(reference, stored);
            EXPECT_TRUE(trendFiles(QDir(folder).filePath(QStringLiteral("Data"))) == referenceFiles);
        }
    }

    rlim_t m_limit = 0;  // the in-process run's file-size limit, 0 for none
};

// In this order: a log's trend file, and the folders that hold it, are synced before the commit that
// stores its rows; each commit is final on the disk when it returns (its rollback journal cut to
// nothing, so a power cut rolls nothing back); the erase command leaves after the last of them. In the
// automatic erase and in "Clear Logger Data" after a download by hand. In the automatic mode the
// settings file is then written again at the power-off reset: its folder is synced once the new file
// is renamed into place.
TEST_F(StoredOnDiskTest, EachLogsSamplesReachTheDiskBeforeItsCommitAndEveryCommitBeforeTheErase) {
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "by hand");
        QStringList events;
        int commits = 0;
        platform::SetCommitProbe([&](const QString& path) {
            ++commits;
            events << QStringLiteral("commit");
            // Each trend file there, and each folder from its own up to the data folder.
            for (const QString& file : filesThenFolders(modMain::DataFolder)) {
                if (!QFileInfo(file).isFile()) continue;
                for (QString held = file; held.startsWith(modMain::DataFolder); held = QFileInfo(held).path())
                    EXPECT_TRUE(
                        events.contains(QStringLiteral("sync ") + QFileInfo(held).canonicalFilePath()))
                        << held.toStdString();
            }
            EXPECT_EQ(QFileInfo(path + QStringLiteral("-journal")).size(), 0);
        });
        sim.setBeforeAnswer([&](const QByteArray& body) {
            if (!body.startsWith("XC,W")) return;
            events << QStringLiteral("erase");
            EXPECT_EQ(QFileInfo(modMain::DatabasePath + QStringLiteral("-journal")).size(), 0);
        });
        // The syncs that reach the system: of the trend files and their folders, and of the settings
        // file's folder.
        testsupport::FsyncProbe syncs([&](const testsupport::FsyncCall& call) {
            const QString data = QFileInfo(modMain::DataFolder).canonicalFilePath();
            if (!data.isEmpty() && (call.path == data || call.path.startsWith(data + QLatin1Char('/'))))
                events << QStringLiteral("sync ") + call.path;
            // Renamed into place: the settings file there, no new file left beside it.
            const QDir at(call.path);
            if (call.folder && at.exists(QStringLiteral("ZD4410.ini")) &&
                at.entryList({QStringLiteral("ZD4410.ini.*")}, QDir::Files).isEmpty())
                events << QStringLiteral("settings in place, sync ") + call.path;
            return 0;
        });
        sim.setImage(image);
        sim.powerOn();
        const int erased = sim.eraseCount();
        if (automatic) {
            automaticRun(QStringLiteral("automatic"));
        } else {
            modMain::AutoLoad = modMain::AutoRemoveData = false;
            startIn(QStringLiteral("byhand"));
            ASSERT_TRUE(plugIn());
            click(0);
            dialogs.msgBoxAnswers = {platform::vbYes};
            click(3);
        }
        platform::SetCommitProbe({});
        testsupport::fsyncProbe() = {};
        sim.setBeforeAnswer({});
        EXPECT_EQ(sim.eraseCount(), erased + 1);
        ASSERT_EQ(events.count(QStringLiteral("erase")), 1);
        const QString settingsSynced = QStringLiteral("settings in place, sync ") +
                                       QFileInfo(modMain::ProgramFolder).canonicalFilePath();
        if (automatic) {
            ASSERT_FALSE(events.isEmpty());
            EXPECT_EQ(events.last(), settingsSynced);
            events.removeAll(settingsSynced);
        }
        EXPECT_FALSE(events.contains(settingsSynced));
        EXPECT_EQ(events.last(), QStringLiteral("erase"));
        EXPECT_GE(commits, 7);  // one for each kind at least
        // Every file of the download once.
        const QStringList onDisk = filesThenFolders(modMain::DataFolder);
        EXPECT_GT(onDisk.size(), 10);
        for (const QString& path : onDisk) {
            if (!QFileInfo(path).isFile()) continue;
            EXPECT_EQ(events.count(QStringLiteral("sync ") + QFileInfo(path).canonicalFilePath()), 1)
                << path.toStdString();
        }
    }
}

// A stored interval log whose trend file is not whole on the disk counts as not stored: cut a few bytes
// into its last record or by a whole one, empty, missing, or zeros at its length (throughout, or its
// last page), as a power cut or a disk that lost writes it reported done leaves it. The next read
// writes it again whole from the instrument and names it once in the information log, in the
// automatic mode after the power-off reset too, before the erase; the database holds each log once as
// before, and a later read writes nothing. An alarm trend's file is judged as an interval log's: of
// zeros, or cut short, it is written again and named once. A log whose row a read left short (no samples,
// events or summary, its file missing) is stored again whole, row and file, and named once as stored again.
TEST_F(StoredOnDiskTest, AStoredLogWhoseSamplesAreNotWholeOnTheDiskIsWrittenAgainAndToldOnce) {
    useImageWithALargeLog();
    sim.setImage(image);
    const QString mark(QChar(1));
    const QString told = modMain::LoadResText(5488, mark, mark, mark).section(mark, 0, 0).trimmed();
    const QString storedAgain = modMain::LoadResText(5489, mark, mark, mark).section(mark, 0, 0).trimmed();
    const auto toldLines = [&](const QString& text) {
        QStringList out;
        for (const InfoLine& l : stepLines())
            if (l.text.startsWith(text)) out << l.text;
        return out;
    };
    const auto zeros = [](const QString& path, qint64 from, qint64 to) {
        QFile f(path);
        return f.open(QIODevice::ReadWrite) && f.seek(from) &&
               f.write(QByteArray(to - from, '\0')) == to - from;
    };
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "by hand");
        const QString folder = automatic ? QStringLiteral("automatic") : QStringLiteral("byhand");
        if (automatic) {
            automaticRun(folder, /*remove=*/false);
        } else {
            sim.clearLog();
            sim.powerOn();
            modMain::AutoLoad = modMain::AutoRemoveData = false;
            startIn(folder);
            ASSERT_TRUE(plugIn());
            click(0);
        }
        const auto whole = trendFiles(modMain::DataFolder);
        const auto stored = databaseContent(modMain::DatabasePath);
        // The interval logs' files by size, the large log's last; the alarm trends'.
        QStringList intervals, alarms;
        for (const auto& [name, bytes] : whole) {
            const QString file = QFileInfo(name).fileName();
            if (file.startsWith(QLatin1String("iv"))) intervals << name;
            if (file.startsWith(QLatin1String("al"))) alarms << name;
        }
        std::sort(intervals.begin(), intervals.end(), [&](const QString& a, const QString& b) {
            return whole.at(a).size() < whole.at(b).size();
        });
        ASSERT_EQ(intervals.size(), 7);
        ASSERT_GE(alarms.size(), 2);
        const QDir data(modMain::DataFolder);
        const auto path = [&](int k) { return data.filePath(intervals[k]); };
        const auto size = [&](int k) { return qint64(whole.at(intervals[k]).size()); };
        ASSERT_GT(size(0), 2 * tf::kRecordSize);
        ASSERT_GT(size(6), 4096);
        ASSERT_TRUE(QFile::resize(path(0), size(0) - 4));
        ASSERT_TRUE(QFile::resize(path(1), size(1) - 12));
        ASSERT_TRUE(QFile::resize(path(2), size(2) - tf::kRecordSize));
        ASSERT_TRUE(QFile::resize(path(3), 0));
        ASSERT_TRUE(QFile::remove(path(4)));
        ASSERT_TRUE(zeros(path(5), 0, size(5)));
        ASSERT_TRUE(zeros(path(6), (size(6) - 1) / 4096 * 4096, size(6)));
        ASSERT_TRUE(zeros(data.filePath(alarms[0]), 0, whole.at(alarms[0]).size()));
        ASSERT_TRUE(QFile::resize(data.filePath(alarms[1]), whole.at(alarms[1]).size() - 4));
        // The row of the log whose file is missing as a read that cut it short left it.
        cutRowShort(QFileInfo(intervals[4]).completeBaseName());
        ASSERT_TRUE(toldLines(told).isEmpty());

        const int erased = sim.eraseCount();
        if (automatic) {
            // The settings the first run saved would keep its boxes: this run removes the data.
            QFile::remove(QDir(modMain::ProgramFolder).filePath(QStringLiteral("ZD4410.ini")));
            automaticRun(folder);
        } else {
            click(0);
        }
        const QStringList lines = toldLines(told);
        EXPECT_EQ(lines.size(), 8);
        EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), 8);  // each log named once
        EXPECT_EQ(lines.filter(modMain::LoadResText(5625)).size(), 2) << lines.join('\n').toStdString();
        EXPECT_EQ(toldLines(storedAgain).size(), 1);
        EXPECT_TRUE(trendFiles(modMain::DataFolder) == whole);
        const auto after = databaseContent(modMain::DatabasePath);
        EXPECT_TRUE(after == stored) << difference(stored, after);
        if (automatic) {
            // Shown again after the reset; written to the serial log before the erase.
            EXPECT_EQ(sim.eraseCount(), erased + 1);
            const QString serial =
                testsupport::fileText(QDir(modMain::ProgramFolder).filePath(QStringLiteral("SerialLog.log")));
            const qsizetype erase = serial.indexOf(QLatin1String("--- Data Remove Start Sequence---"));
            ASSERT_GE(erase, 0);
            EXPECT_EQ(serial.left(erase).count(told), 8);
            EXPECT_EQ(serial.left(erase).count(storedAgain), 1);
        } else {
            click(0);
            EXPECT_EQ(toldLines(told), lines);
            EXPECT_EQ(toldLines(storedAgain).size(), 1);
            EXPECT_TRUE(trendFiles(modMain::DataFolder) == whole);
        }
    }
}

// A store again undone (the kind's commit given up, as the sync of the log's new file fails) is never
// told as stored again: the information and serial logs name the failure, and the short row stays
// without a file of its own. The next run stores the log again and tells it once.
TEST_F(StoredOnDiskTest, AStoreAgainUndoneIsNeverToldAsStoredAgain) {
    sim.setImage(image);
    const QString mark(QChar(1));
    const QString storedAgain = modMain::LoadResText(5489, mark, mark, mark).section(mark, 0, 0).trimmed();
    const QString folder = QStringLiteral("automatic");
    automaticRun(folder, /*remove=*/false);
    const auto whole = trendFiles(modMain::DataFolder);
    const auto stored = databaseContent(modMain::DatabasePath);
    QString name;  // an interval log's trend file
    for (const auto& [path, bytes] : whole)
        if (QFileInfo(path).fileName().startsWith(QLatin1String("iv"))) name = QFileInfo(path).fileName();
    ASSERT_FALSE(name.isEmpty());
    const QString path = trendFilePathNamed(name);
    // Its row as a read that cut it short leaves it: no samples, events or summary, no file.
    cutRowShort(QFileInfo(name).completeBaseName());
    ASSERT_TRUE(QFile::remove(path));
    const auto shortRows = databaseContent(modMain::DatabasePath);
    const auto serialCount = [&] {
        return testsupport::fileText(QDir(modMain::ProgramFolder).filePath(QStringLiteral("SerialLog.log")))
            .count(storedAgain);
    };
    const auto shownCount = [&] {
        int n = 0;
        for (const InfoLine& l : stepLines()) n += l.text.startsWith(storedAgain);
        return n;
    };

    QString failed;
    testsupport::fsyncProbe() = [&](const testsupport::FsyncCall& call) {
        if (call.folder || !failed.isEmpty() || QFileInfo(call.path).fileName() != name) return 0;
        failed = call.path;
        return EIO;
    };
    QFile::remove(QDir(modMain::ProgramFolder).filePath(QStringLiteral("ZD4410.ini")));
    automaticRun(folder, /*remove=*/false);
    testsupport::fsyncProbe() = {};
    ASSERT_FALSE(failed.isEmpty());
    const QString line = modMain::LoadResText(5842, QDir(modMain::DataLocation).relativeFilePath(path),
                                              modMain::LoadResText(5847));
    const std::vector<InfoLine> lines = stepLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), InfoLine{line, R}), lines.end());
    EXPECT_EQ(shownCount(), 0);
    EXPECT_EQ(serialCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    const auto afterUndone = databaseContent(modMain::DatabasePath);
    EXPECT_TRUE(afterUndone == shortRows) << difference(shortRows, afterUndone);

    QFile::remove(QDir(modMain::ProgramFolder).filePath(QStringLiteral("ZD4410.ini")));
    automaticRun(folder, /*remove=*/false);
    EXPECT_EQ(shownCount(), 1);
    EXPECT_EQ(serialCount(), 1);
    EXPECT_TRUE(trendFiles(modMain::DataFolder) == whole);
    const auto after = databaseContent(modMain::DatabasePath);
    EXPECT_TRUE(after == stored) << difference(stored, after);
}

TEST_F(StoredOnDiskTest, ASyncThatFailsHoldsTheEraseNamedUntilTheFileIsOnTheDisk) {
    QString failing;  // the first alarm trend file reached, by name
    const auto failFirstAlarmTrend = [&](const testsupport::FsyncCall& call) {
        const QString name = QFileInfo(call.path).fileName();
        if (call.folder) return 0;
        if (failing.isEmpty() && name.startsWith(QLatin1String("al"))) failing = name;
        return name == failing ? EIO : 0;
    };
    testsupport::fsyncProbe() = failFirstAlarmTrend;
    sim.setImage(image);
    const int erased = sim.eraseCount();
    automaticRun(QStringLiteral("automatic"));
    EXPECT_EQ(sim.eraseCount(), erased);
    ASSERT_FALSE(failing.isEmpty());
    const QString file = QDir(modMain::DataLocation).relativeFilePath(trendFilePathNamed(failing));
    const QString line = modMain::LoadResText(5842, file, modMain::LoadResText(5847));
    EXPECT_EQ(line,
              "Cannot finish writing " + file + " to the disk: the disk reported a read or write error");
    EXPECT_EQ(stepLines(), (std::vector<InfoLine>{{line, R},
                                                  {modMain::LoadResText(5472).trimmed(), R},
                                                  {modMain::LoadResText(5486).trimmed(), R}}));
    EXPECT_TRUE(testsupport::fileText(QDir(modMain::ProgramFolder).filePath(QStringLiteral("SerialLog.log")))
                    .contains(line));
    testsupport::fsyncProbe() = {};
    ASSERT_FALSE(tf::SyncWrittenFiles());

    // By hand: "Clear Logger Data" after the download does not erase while the file is not on the
    // disk either; once it is, it erases.
    testsupport::fsyncProbe() = failFirstAlarmTrend;
    sim.clearLog();
    sim.powerOn();
    modMain::AutoLoad = modMain::AutoRemoveData = false;
    startIn(QStringLiteral("byhand"));
    ASSERT_TRUE(plugIn());
    click(0);
    dialogs.msgBoxAnswers = {platform::vbYes};
    click(3);
    EXPECT_FALSE(eraseSent());
    const std::vector<InfoLine> lines = stepLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), InfoLine{line, R}), 2);  // at the download and the clear
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (InfoLine{modMain::LoadResText(5435).trimmed(), R}));

    testsupport::fsyncProbe() = {};
    dialogs.msgBoxAnswers = {platform::vbYes};
    click(3);
    EXPECT_TRUE(eraseSent());
    EXPECT_EQ(stepLines().back(), (InfoLine{modMain::LoadResText(5434).trimmed(), DownloadControl::kGreen}));
}

// A sync that fails once and then succeeds: the interval logs, whose commit it held, are not stored,
// and though every later sync succeeds (the failed file's too, before the next kind's commit), the
// erase waits. The next run stores them as a complete read does and erases.
TEST_F(StoredOnDiskTest, ASyncThatFailsOnceHoldsItsKindsCommitAndTheErase) {
    sim.setImage(image);
    const auto reference = completeRead(QStringLiteral("complete"));
    const auto referenceFiles = trendFiles(modMain::DataFolder);
    const auto intervalRows = [] {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db
            .query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types=? OR Types=?"),
                   {records::kTypeInterval, records::kTypeBarHole})
            .rowCount();
    };
    const auto alarmTrendRows = [] {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db
            .query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types=?"), {records::kTypeAlarmTrend})
            .rowCount();
    };
    ASSERT_GT(intervalRows(), 0);

    QString failed;  // the first interval trend file synced, once
    testsupport::fsyncProbe() = [&](const testsupport::FsyncCall& call) {
        if (call.folder || !failed.isEmpty() ||
            !QFileInfo(call.path).fileName().startsWith(QLatin1String("iv")))
            return 0;
        failed = call.path;
        return EIO;
    };
    const int erased = sim.eraseCount();
    automaticRun(QStringLiteral("automatic"));
    testsupport::fsyncProbe() = {};
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(sim.eraseCount(), erased);
    EXPECT_EQ(intervalRows(), 0);
    EXPECT_GT(alarmTrendRows(), 0);  // a later kind, committed once its syncs succeeded
    const QString line = modMain::LoadResText(5842, QDir(modMain::DataLocation).relativeFilePath(failed),
                                              modMain::LoadResText(5847));
    const std::vector<InfoLine> lines = stepLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), InfoLine{line, R}), lines.end());
    EXPECT_EQ(lines.back(), (InfoLine{modMain::LoadResText(5486).trimmed(), R}));

    automaticRun(QStringLiteral("automatic"));
    EXPECT_EQ(sim.eraseCount(), erased + 1);
    EXPECT_EQ(stepLines(),
              (std::vector<InfoLine>{{modMain::LoadResText(5410).trimmed(), DownloadControl::kAutoDone}}));
    const auto stored = databaseContent(modMain::DatabasePath);
    EXPECT_TRUE(stored == reference) << difference(reference, stored);
    EXPECT_TRUE(trendFiles(modMain::DataFolder) == referenceFiles);
}

TEST_F(StoredOnDiskTest, ASmallDiskThatFillsHoldsTheEraseAndNamesTheFileThenAllIsStored) {
    std::vector<std::unique_ptr<testsupport::SmallDisk>> disks;
    bool skipped = false;
    fillThenFree(
        [&](const QString& folder, bool) {
            disks.push_back(std::make_unique<testsupport::SmallDisk>(
                QDir(folder).filePath(QStringLiteral("Data")), QStringLiteral("24k")));
            if (!disks.back()->mounted()) {
                skipped = true;
                return QString();
            }
            return modMain::LoadResText(5843);
        },
        [&] { ASSERT_TRUE(disks.back()->remount(QStringLiteral("size=64m"))); });
    if (skipped)
        GTEST_SKIP() << "no small file system could be mounted here (mounting tmpfs takes root); the "
                        "file-size limit test shows the same without it";
}

TEST_F(StoredOnDiskTest, AFileSizeLimitHoldsTheEraseAndNamesTheFileThenAllIsStored) {
    fillThenFree(
        [&](const QString&, bool inProcess) {
            EXPECT_LT(QFileInfo(modMain::DatabasePath).size(), qint64(kLimit));
            if (inProcess)
                m_limit = kLimit;
            else
                programSetup = [] { testsupport::limitFileSize(kLimit); };
            return modMain::LoadResText(5848);
        },
        [] {});
}

}  // namespace

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

// The data location may be a shared folder, and a deletion cut short or a database restored leaves
// files behind: whatever holds a new log's file place (an orphan longer or shorter than the log, a
// link out to another account's file, a dangling link), and a link in the memory image's place, is
// replaced by the program's own file and never written through. The automatic run stores exactly
// what a clean read stores, writes nothing outside its folder, and erases.
TEST_F(StoredOnDiskTest, WhateverHoldsTheProgramsFilePlacesItStoresExactlyAndWritesNothingOutside) {
    useImageWithALargeLog();
    sim.setImage(image);
    const auto reference = completeRead(QStringLiteral("complete"));
    const auto referenceFiles = trendFiles(modMain::DataFolder);
    ASSERT_EQ(referenceFiles.size(), 7u + 4u);  // the interval logs and the alarm trends

    const QString folder = newFolder(QStringLiteral("program"));
    const QString outside = newFolder(QStringLiteral("outside"));
    const QString data = QDir(folder).filePath(QStringLiteral("Data"));
    const QByteArray foreign = "another account's file";
    std::map<QString, QByteArray> outsideFiles;  // empty: must not come into being
    int k = 0;
    for (const auto& [relative, bytes] : referenceFiles) {
        const QString place = QDir(data).filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(place).absolutePath()));
        const QString target = QDir(outside).filePath(QStringLiteral("target%1").arg(k));
        switch (k++ % 4) {
            case 0:
                writeFile(place, bytes + QByteArray(3 * tf::kRecordSize, '\x5A'));
                break;
            case 1:
                writeFile(place, bytes.left(bytes.size() / 2));
                break;
            case 2:
                writeFile(target, foreign);
                outsideFiles[target] = foreign;
                ASSERT_TRUE(QFile::link(target, place));
                break;
            default:
                outsideFiles[target] = QByteArray();
                ASSERT_TRUE(QFile::link(target, place));
        }
    }
    const QString imageTarget = QDir(outside).filePath(QStringLiteral("image"));
    writeFile(imageTarget, foreign);
    outsideFiles[imageTarget] = foreign;
    ASSERT_TRUE(QFile::link(imageTarget, QDir(folder).filePath(QStringLiteral("ZD4410.DAT"))));

    const RunResult r = run(folder, {}, testsupport::kProgramRunMs);
    EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(2500).toStdString();
    EXPECT_TRUE(r.erased);
    const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
    EXPECT_TRUE(stored == reference) << difference(reference, stored);
    EXPECT_TRUE(trendFiles(data) == referenceFiles);
    for (const auto& [target, bytes] : outsideFiles) {
        SCOPED_TRACE(target.toStdString());
        if (bytes.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(target));
        } else {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytes);
        }
    }
    QDirIterator left(folder, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (left.hasNext()) EXPECT_FALSE(QFileInfo(left.next()).isSymLink()) << left.filePath().toStdString();
}

// A person's copies beside the program's files (the settings file, the memory image, each trend
// file), of whatever name, are kept through a start and a download; what a write killed before its
// rename left there is removed at the start.
TEST_F(StoredOnDiskTest, APersonsCopiesBesideTheProgramsFilesAreKeptAndWhatAKilledWriteLeftGoes) {
    sim.setImage(image);
    const auto reference = completeRead(QStringLiteral("complete"));
    const auto referenceFiles = trendFiles(modMain::DataFolder);
    ASSERT_FALSE(referenceFiles.empty());

    const QString folder = newFolder(QStringLiteral("copies"));
    const QString data = QDir(folder).filePath(QStringLiteral("Data"));
    QStringList places = {QDir(folder).filePath(QStringLiteral("ZD4410.ini")),
                          QDir(folder).filePath(QStringLiteral("ZD4410.DAT"))};
    for (const auto& [relative, bytes] : referenceFiles) places << QDir(data).filePath(relative);
    std::map<QString, QByteArray> copies;
    QStringList leftovers;
    for (const QString& place : places) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(place).absolutePath()));
        for (const char* suffix : {".backup", ".before", ".old123"}) {
            copies[place + suffix] = "a person's copy of " + QFileInfo(place).fileName().toUtf8();
            writeFile(place + suffix, copies[place + suffix]);
        }
        leftovers << testsupport::leftoverOfAKilledWrite(place);
        ASSERT_FALSE(leftovers.last().isEmpty());
    }

    const RunResult r = run(folder, {}, testsupport::kProgramRunMs);
    EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(2500).toStdString();
    EXPECT_TRUE(r.erased);
    const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
    EXPECT_TRUE(stored == reference) << difference(reference, stored);
    for (const auto& [path, bytes] : copies) {
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
    for (const QString& path : leftovers) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // The trend files as a clean read writes them, the copies beside them.
    auto expected = referenceFiles;
    for (const auto& [path, bytes] : copies)
        if (path.startsWith(data + "/")) expected[QDir(data).relativeFilePath(path)] = bytes;
    EXPECT_TRUE(trendFiles(data) == expected);
}
