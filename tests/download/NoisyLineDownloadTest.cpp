// The automatic download of the real program over a bad line: the simulated instrument on a
// pseudo-terminal hands every reply over in pieces of five bytes, a millisecond apart, as a USB
// bridge does, and the line puts a noise line before every fourth text reply, or changes one data
// byte of every seventh. The database must be exactly what a clean download of the same image
// gives, and the run must end complete, or failed when the damage meets the answer to the erase
// start (which is never sent twice).
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>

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
                const QString v = rows.toText(r, c);
                fields << c + QLatin1Char('=') + (v.startsWith(today) ? QStringLiteral("today") : v);
            }
            texts << fields.join(QLatin1Char('|'));
        }
        texts.sort();
        out[table.toLower()] = texts;
    }
    return out;
}

std::string difference(const std::map<QString, QStringList>& a, const std::map<QString, QStringList>& b) {
    std::string out;
    for (const auto& [table, rows] : a) {
        const QStringList other = b.count(table) ? b.at(table) : QStringList();
        if (rows == other) continue;
        out += table.toStdString() + ": " + std::to_string(rows.size()) + " vs " +
               std::to_string(other.size()) + "\n";
        for (int i = 0; i < std::max(rows.size(), other.size()); ++i)
            if (rows.value(i) != other.value(i)) {
                out += "  " + rows.value(i).toStdString() + "\n  " + other.value(i).toStdString() + "\n";
                break;
            }
    }
    return out;
}

struct RunResult {
    bool ended = false;
    bool complete = false;  // "Automatic Mode Camplate Finished"
    bool failed = false;    // "Automatic Mode Failed Finished"
    bool erased = false;
    QString serialLog;
};

class NoisyLineDownload : public DownloadFixture {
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

    // The automatic download of the real program, with the line the simulator is given.
    RunResult run(const QString& name, const QStringList& lineArgs) {
        RunResult r;
        const QString folder = QDir(work.path()).filePath(name);
        QDir().mkpath(folder);
        QFile ini(QDir(folder).filePath(QStringLiteral("ZD4410.ini")));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write("Auto Load Mode\tTrue\tTrue\tTrue\r\nDelay\t1\r\n");
        ini.close();

        QProcess sim;
        sim.start(
            QStringLiteral(ZD_INSTRUMENT_SIM),
            QStringList{QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--image"), source} +
                lineArgs);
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
        QElapsedTimer clock;
        clock.start();
        while (program.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
            program.waitForFinished(100);
            if (fileText(logPath).contains(QLatin1String("---Automatic Mode Failed Finished---"))) break;
        }
        r.ended = program.state() == QProcess::NotRunning;
        if (!r.ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        sim.closeWriteChannel();
        if (!sim.waitForFinished(5000)) sim.kill();
        r.serialLog = fileText(logPath);
        r.complete = r.serialLog.contains(QLatin1String("---Automatic Mode Camplate Finished---"));
        r.failed = r.serialLog.contains(QLatin1String("---Automatic Mode Failed Finished---"));
        r.erased = r.serialLog.contains(QLatin1String("--- Data Remove Start Sequence---"));
        db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
        return r;
    }

    std::map<QString, QStringList> referenceContent() {
        sim.setImage(image);
        start();
        EXPECT_TRUE(plugIn());
        click(0);
        EXPECT_TRUE(window->CurrentInstrument().CommFlags());
        return databaseContent(modMain::DatabasePath);
    }

    QTemporaryDir work;
    QByteArray image;
    QString source;
    QString db;  // the database of the last run
};

TEST_F(NoisyLineDownload, NoiseBeforeEveryFourthReplyInPiecesOfFiveDownloadsExactly) {
    const auto reference = referenceContent();
    const RunResult r =
        run(QStringLiteral("noise"), {QStringLiteral("--line-chunks"), QStringLiteral("5:1"),
                                      QStringLiteral("--fault"), QStringLiteral("noisebefore::-1:0:0:0:4")});
    EXPECT_TRUE(r.ended && r.complete && r.erased) << r.serialLog.right(4000).toStdString();
    // The noise did come: each noise line asks again, and the second answer is dropped.
    EXPECT_GT(r.serialLog.count(QLatin1String("<<< Reply to another request dropped >>>")), 10);
    EXPECT_EQ(r.serialLog.count(QLatin1String("Format error")), 0);
    const auto stored = databaseContent(db);
    EXPECT_TRUE(stored == reference) << difference(stored, reference);
}

TEST_F(NoisyLineDownload, ADataByteOfEverySeventhReplyChangedDownloadsExactly) {
    const auto reference = referenceContent();
    // The serial number and the latest calibration, which the database keeps, are among them.
    const RunResult r =
        run(QStringLiteral("flipped"),
            {QStringLiteral("--line-chunks"), QStringLiteral("5:1"), QStringLiteral("--fault"),
             QStringLiteral("flipbit:IN,R,:1"), QStringLiteral("--fault"), QStringLiteral("flipbit:SO,R,:1"),
             QStringLiteral("--fault"), QStringLiteral("flipbit::-1:0:0:0:7")});
    EXPECT_GT(r.serialLog.count(QLatin1String("<<< Checksum error >>>")), 10);
    const auto stored = databaseContent(db);
    EXPECT_TRUE(stored == reference) << difference(stored, reference);
    // When the count lands on the answer to the erase start, that command is not sent again: the
    // run ends failed, with everything stored. Otherwise it ends complete.
    const QString eraseStart = QStringLiteral("W : [STX]0001XC,W,");
    EXPECT_EQ(r.serialLog.count(eraseStart), 1);
    if (r.serialLog.contains(QLatin1String("R : [STX]0001XC,W,[ACK]")))
        EXPECT_TRUE(r.ended && r.complete) << r.serialLog.right(4000).toStdString();
    else
        EXPECT_TRUE(r.failed && !r.complete) << r.serialLog.right(4000).toStdString();
}

}  // namespace
