// End to end, out of process: the real program on the offscreen platform and the simulated
// instrument as its own program on a pseudo-terminal, found through ZD4410_PORTS. With the
// automatic download, data removal and termination ticked in the settings file and "-4410" on
// the command line, the program connects, downloads, imports every kind, erases, powers off and
// ends. Its database then holds what the same image gives in process; a second run with the same
// image adds nothing; a run with faults on the line ends complete and correct, or failed with no
// erase.
#include <QDate>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>

#include "tests/app/SerialLockFile.h"
#include "tests/download/DownloadFixture.h"

namespace {

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every table's rows as texts, sorted, without the columns that number rows or stamp the import.
std::map<QString, QStringList> databaseContent(const QString& path) {
    std::map<QString, QStringList> out;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    platform::Database db = platform::Database::open(path);
    const platform::RecordSet tables =
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.toText(t, QStringLiteral("name"));
        const platform::RecordSet rows = db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        QStringList texts;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList fields;
            for (const QString& c : rows.columns()) {
                if (c == QLatin1String("SeqNo") || c == QLatin1String("RelNo") ||
                    c == QLatin1String("WriteDates"))
                    continue;
                // The head rows of event logs carry the time of their first import.
                const QString v = rows.toText(r, c);
                fields << c + QLatin1Char('=') + (v.startsWith(today) ? QStringLiteral("today") : v);
            }
            texts << fields.join(QLatin1Char('|'));
        }
        texts.sort();
        out[table.toLower()] = texts;  // table names compare without regard to case
    }
    return out;
}

// The trend files under a data folder, by relative path, with their bytes' size.
std::map<QString, qint64> trendFiles(const QString& dataFolder) {
    std::map<QString, qint64> out;
    QDirIterator it(dataFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out[QDir(dataFolder).relativeFilePath(p)] = QFileInfo(p).size();
    }
    return out;
}

// The first differences between two database contents, readable.
std::string difference(const std::map<QString, QStringList>& a, const std::map<QString, QStringList>& b) {
    std::string out;
    for (const auto& [table, rows] : a) {
        const QStringList other = b.count(table) ? b.at(table) : QStringList();
        if (rows == other) continue;
        out += table.toStdString() + ": " + std::to_string(rows.size()) + " vs " +
               std::to_string(other.size()) + "\n";
        for (int i = 0; i < std::max(rows.size(), other.size()) && i < 400; ++i)
            if (rows.value(i) != other.value(i)) {
                out += "  " + rows.value(i).toStdString() + "\n  " + other.value(i).toStdString() + "\n";
                break;
            }
    }
    return out;
}

struct RunResult {
    bool ended = false;  // the program ended by itself
    int exitCode = -1;
    bool complete = false;  // "Automatic Mode Camplate Finished"
    bool failed = false;    // "Automatic Mode Failed Finished"
    bool erased = false;
    QString errors;             // the program's standard error
    bool portLockLeft = false;  // the serial port's lock file outlived the program
    QString serialLog;
};

class ProgramDownloadTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        ASSERT_TRUE(work.isValid());
        image = everykind::image(2);
        source = QDir(work.path()).filePath(QStringLiteral("source.dat"));
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
    }

    QString newFolder(const QString& name) {
        const QString folder = QDir(work.path()).filePath(name);
        QDir().mkpath(folder);
        return folder;
    }

    // The three automatic-mode boxes ticked; a pause of one tick between the erase checks.
    static void writeSettings(const QString& folder) {
        QFile ini(QDir(folder).filePath(QStringLiteral("ZD4410.ini")));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write("Auto Load Mode\tTrue\tTrue\tTrue\r\nDelay\t1\r\n");
    }

    RunResult run(const QString& folder, const QStringList& faults = {}) {
        RunResult r;
        writeSettings(folder);
        QProcess sim;
        QStringList simArgs = {QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--image"),
                               source};
        for (const QString& f : faults) simArgs << QStringLiteral("--fault") << f;
        sim.start(QStringLiteral(ZD_INSTRUMENT_SIM), simArgs);
        if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) return r;
        const QString slave = QString::fromLocal8Bit(sim.readLine()).trimmed();

        QTemporaryDir runtime;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("ZD4410_PORTS"), slave);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder);
        program.start(QStringLiteral(ZD4410_EXE), {QStringLiteral("-4410")});
        if (!program.waitForStarted(5000)) return r;

        const QString logPath = QDir(folder).filePath(QStringLiteral("SerialLog.log"));
        // Until the program ends by itself, or reports a failed run (after which it stays up).
        QElapsedTimer clock;
        clock.start();
        while (program.state() != QProcess::NotRunning && clock.elapsed() < 90000) {
            program.waitForFinished(100);
            if (fileText(logPath).contains(QLatin1String("---Automatic Mode Failed Finished---"))) break;
        }
        r.ended = program.state() == QProcess::NotRunning;
        const QString portLock = testsupport::serialLockFile(slave);
        r.portLockLeft = r.ended && !portLock.isEmpty() && QFileInfo::exists(portLock);
        if (r.ended) {
            r.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        } else {
            // Ended as the system ends it, so its port's lock file goes with it.
            program.terminate();
            if (!program.waitForFinished(5000)) {
                program.kill();
                program.waitForFinished(5000);
            }
        }
        r.errors = QString::fromLocal8Bit(program.readAllStandardError());
        sim.closeWriteChannel();
        if (!sim.waitForFinished(5000)) sim.kill();
        r.serialLog = fileText(logPath);
        r.complete = r.serialLog.contains(QLatin1String("---Automatic Mode Camplate Finished---"));
        r.failed = r.serialLog.contains(QLatin1String("---Automatic Mode Failed Finished---"));
        r.erased = r.serialLog.contains(QLatin1String("--- Data Remove Start Sequence---"));
        return r;
    }

    // What the same image gives in process, through the same download (the reference).
    void referenceDownload() {
        sim.setImage(image);
        start();
        ASSERT_TRUE(plugIn());
        click(0);
        ASSERT_TRUE(window->CurrentInstrument().CommFlags());
    }

    QTemporaryDir work;
    QByteArray image;
    QString source;
};

TEST_F(ProgramDownloadTest, AutomaticRunStoresTheImageOnceErasesAndEnds) {
    referenceDownload();
    const auto reference = databaseContent(modMain::DatabasePath);
    const auto referenceFiles = trendFiles(modMain::DataFolder);
    for (const char* t :
         {"Log_Head", "SnapShot", "Bump", "cHistory", "Alarm_Event", "Trouble_Event", "Power_Event"})
        ASSERT_FALSE(reference.at(QString::fromLatin1(t).toLower()).isEmpty()) << t;

    const QString folder = newFolder(QStringLiteral("field"));
    const RunResult first = run(folder);
    EXPECT_TRUE(first.ended) << first.serialLog.right(2500).toStdString();
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.toStdString();
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(first.complete);
    EXPECT_TRUE(first.erased);
    EXPECT_TRUE(first.serialLog.contains(QLatin1String("---Auto Power OFF Finished---")));
    EXPECT_FALSE(first.portLockLeft);  // the automatic termination closed the port
    const QString db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
    const auto stored = databaseContent(db);
    EXPECT_TRUE(stored == reference) << difference(stored, reference);
    EXPECT_EQ(trendFiles(QDir(folder).filePath(QStringLiteral("Data"))), referenceFiles);

    // The same image again: nothing is stored twice.
    const RunResult second = run(folder);
    EXPECT_TRUE(second.ended && second.complete) << second.serialLog.right(3000).toStdString();
    const auto again = databaseContent(db);
    EXPECT_TRUE(again == reference) << difference(again, reference);
}

TEST_F(ProgramDownloadTest, FaultsOnTheLineEndCompleteAndCorrectOrFailedWithoutErase) {
    referenceDownload();
    const auto reference = databaseContent(modMain::DatabasePath);
    const QStringList faultSets[] = {
        {QStringLiteral("noise:VP,R,:1"), QStringLiteral("split:GJ,R,:1:0:2:7"),
         QStringLiteral("noanswer:EP,R,:1:5")},
        {QStringLiteral("noanswer:EP,R,:-1:5")},  // a block that never comes
    };
    int n = 0;
    for (const QStringList& faults : faultSets) {
        const QString folder = newFolder(QStringLiteral("faults%1").arg(n++));
        const RunResult r = run(folder, faults);
        ASSERT_TRUE(r.complete || r.failed) << r.serialLog.toStdString();
        if (r.complete) {
            EXPECT_TRUE(r.ended);
            EXPECT_TRUE(r.erased);
            const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
            EXPECT_TRUE(stored == reference)
                << faults.join(' ').toStdString() << difference(stored, reference);
        } else {
            EXPECT_FALSE(r.ended);  // a failed run does not end the program
            EXPECT_FALSE(r.erased) << faults.join(' ').toStdString();
        }
    }
}

}  // namespace
