// The automatic download with removal into a data location whose database the program cannot use:
// the database is named once with its cause at the start of the run, in the information log and the
// serial log, no log is blamed on the instrument's memory, nothing is stored and nothing erased. The
// sound database then takes the same instrument whole, and the erase follows.
#include "tests/download/DownloadFixture.h"

#include <QDirIterator>

#include <cerrno>
#include <optional>

#include "platform/FileHandle.h"

namespace {

class UnusableDatabaseDownload : public DownloadFixture {
protected:
    void TearDown() override {
        platform::setUiLanguage(platform::UiLanguage::System);
        DownloadFixture::TearDown();
    }

    // The automatic run with removal in a start folder of its own, the instrument holding every kind;
    // spoil changes the database the start made before the instrument connects.
    void runWith(const QString& folder, const std::function<void(const QString& db)>& spoil) {
        sim.setImage(everykind::image());  // every run reads logs, as before any erase
        sim.clearLog();
        sim.powerOn();
        modMain::AutoLoad = true;
        modMain::AutoRemoveData = true;
        startIn(folder);
        modMain::CompletelyRead = false;
        spoil(modMain::DatabasePath);
        port->setCableConnected(true);
        ASSERT_TRUE(runUntil([&] { return sim.poweredOff() && !control->SequenceRunning(); }, 60000));
    }

    QStringList shown() const {
        QStringList out;
        for (const InfoLine& l : infoLines()) out << l.text;
        return out;
    }
};

QString serialLogOf(const QString& folder) {
    QFile f(QDir(folder).filePath(QStringLiteral("SerialLog.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList trendFilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.Dat")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

// The head rows of the database at path; 0 where it holds none or cannot be read.
qint64 storedLogs(const QString& path) {
    try {
        return platform::Database::open(path)
            .query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head"))
            .toInt(0, QStringLiteral("n"));
    } catch (const platform::DatabaseError&) {
        return 0;
    }
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST_F(UnusableDatabaseDownload, TheDatabaseIsNamedWithItsCauseAndNothingIsErased) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* causeEn;
        const char* causeJa;
    };
    const Case cases[] = {
        {"zeroed", [](const QString& db) { writeBytes(db, QByteArray(16384, '\0')); },
         "file is not a database", "file is not a database"},
        {"another layout",
         [](const QString& db) {
             platform::Database::open(db).execute(QStringLiteral("DROP TABLE Power_Event"));
         },
         "it holds no table Power_Event, so it is not a database of this program",
         "テーブル Power_Event がないため、このプログラムのデータベースではありません"},
        // A table no import writes lacks a column: every kind could be stored, and none is.
        {"a table without a column",
         [](const QString& db) {
             platform::Database::open(db).execute(
                 QStringLiteral("ALTER TABLE Alarm_Data DROP COLUMN Gas5Value"));
         },
         "its table Alarm_Data has no column Gas5Value, so it is not a database of this program",
         "テーブル Alarm_Data に列 Gas5Value がないため、このプログラムのデータベースではありません"},
        {"a folder",
         [](const QString& db) {
             QFile::remove(db);
             QDir().mkpath(db);
         },
         "Is a directory", "Is a directory"},
    };
    for (const bool japanese : {false, true}) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (japanese ? " ja" : " en"));
            const QString folder = QStringLiteral("%1-%2").arg(QString::fromUtf8(c.name).replace(' ', '-'),
                                                               japanese ? "ja" : "en");
            const int erased = sim.eraseCount();
            runWith(folder, c.spoil);
            const QString db = modMain::DatabasePath;
            const QString told =
                japanese ? QStringLiteral(
                               "ZD-4410 データベース %1 を使えません: %2。このダウンロードのログは一つも"
                               "保存していません。ログは保存されるまで ZD-4410 に残ります。")
                               .arg(db, QString::fromUtf8(c.causeJa))
                         : QStringLiteral(
                               "ZD-4410 The database %1 cannot be used: %2. No log of this download was "
                               "stored; the logs stay in the ZD-4410 until a download stores them.")
                               .arg(db, QString::fromUtf8(c.causeEn));
            const QStringList lines = shown();
            EXPECT_EQ(lines.count(told), 1) << lines.join('\n').toStdString();
            EXPECT_EQ(serialLogOf(modMain::ProgramFolder).count(told), 1);
            const QString damaged = modMain::LoadResText(5479);
            for (const QString& line : lines) EXPECT_FALSE(line.contains(damaged)) << line.toStdString();
            EXPECT_EQ(sim.eraseCount(), erased);
            // No kind was imported: nothing went into the database, nor a trend file beside it.
            EXPECT_EQ(trendFilesUnder(modMain::DataFolder), QStringList());
            EXPECT_EQ(storedLogs(db), 0);

            // Sound again: the same instrument stored whole, then erased.
            QDir(db).removeRecursively();
            QFile::remove(db);
            runWith(folder, [](const QString&) {});
            EXPECT_EQ(sim.eraseCount(), erased + 1);
            EXPECT_FALSE(shown().join('\n').contains(QStringLiteral("ZD4410.db")));
        }
    }
}

// A database the start could not make (a dangling link holds its name) is named by the download with
// its path and the start's own cause, in English and Japanese; nothing is stored or erased.
TEST_F(UnusableDatabaseDownload, ADatabaseTheStartCouldNotMakeIsNamedWithItsPathAndCause) {
    for (const bool japanese : {false, true}) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        const QString name = japanese ? QStringLiteral("not-made-ja") : QStringLiteral("not-made-en");
        const QString folder = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
        ASSERT_TRUE(QFile::link(QDir(folder).filePath(QStringLiteral("nowhere")), db));
        const int erased = sim.eraseCount();
        runWith(name, [](const QString&) {});
        EXPECT_EQ(modMain::DatabasePath, db);
        const QString cause = modMain::LoadResText(
            5951, QStringLiteral("ZD4410.db.%1.new").arg(QCoreApplication::applicationPid()),
            platform::errnoText(EEXIST));
        const QString told = modMain::LoadResText(5934, db, cause);
        const QStringList lines = shown();
        EXPECT_EQ(lines.count(told), 1) << lines.join('\n').toStdString();
        EXPECT_EQ(sim.eraseCount(), erased);
        EXPECT_EQ(trendFilesUnder(modMain::DataFolder), QStringList());
        EXPECT_TRUE(QFileInfo(db).isSymLink());
    }
}

// Another program holds the database for its writing: the run waits for it a bounded time with the
// window answering, then says so; nothing is erased.
TEST_F(UnusableDatabaseDownload, ADatabaseAnotherProgramHoldsIsWaitedForThenTold) {
    platform::setUiLanguage(platform::UiLanguage::English);
    std::optional<platform::Database> other;
    const int erased = sim.eraseCount();
    int answered = 0;  // timer events the window handled during the wait
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++answered; });
    runWith(QStringLiteral("held"), [&](const QString& db) {
        other.emplace(platform::Database::open(db));
        other->execute(QStringLiteral("BEGIN IMMEDIATE"));
        beat.start(100);
    });
    beat.stop();
    const QString told = QStringLiteral(
                             "ZD-4410 The database %1 is held by another program, which did not let it go "
                             "in time (database is locked). No log of this download was stored; the logs "
                             "stay in the ZD-4410. Close the other program, then download again.")
                             .arg(modMain::DatabasePath);
    EXPECT_EQ(shown().count(told), 1) << shown().join('\n').toStdString();
    EXPECT_EQ(sim.eraseCount(), erased);
    EXPECT_GT(answered, 20);
    other.reset();
}

}  // namespace
