// The automatic download with removal where the database passes the check at the start of the run and
// then fails while the logs are stored: the database and its cause are named once, every log it could
// not take is listed as not stored for the database (none as damage in the instrument's memory), and
// nothing is erased. The same location sound again then takes every log, and the erase follows.
#include "tests/download/DownloadFixture.h"

#include <optional>

#include <unistd.h>

#include "records/LogType.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/SmallDisk.h"

namespace {

class DatabaseFailsMidRun : public DownloadFixture {
protected:
    void TearDown() override {
        platform::SetCommitProbe({});
        DownloadFixture::TearDown();
    }

    // The automatic run with removal in its start folder; fail runs once, right after the first commit of
    // the run's imports (the interval trends'), with the database's path.
    void runWith(const QString& folder, const std::function<void(const QString& db)>& fail) {
        sim.setImage(everykind::image());  // as before any erase
        sim.clearLog();
        sim.powerOn();
        modMain::AutoLoad = true;
        modMain::AutoRemoveData = true;
        startIn(folder);
        modMain::AutoRemoveData = true;  // whatever the location's settings file says
        modMain::CompletelyRead = false;
        bool armed = bool(fail);
        const QString importing = modMain::LoadResText(5418);
        platform::SetCommitProbe([&](const QString& db) {
            if (armed && shown().contains(importing)) fail(db), armed = false;
        });
        port->setCableConnected(true);
        ASSERT_TRUE(runUntil([&] { return sim.poweredOff() && !control->SequenceRunning(); }, 60000));
        platform::SetCommitProbe({});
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

// A database's content as one text, to compare and to show.
std::string contentOf(const QString& db) {
    QStringList out;
    for (const auto& [table, rows] : databaseContent(db)) out << table + ":\n  " + rows.join("\n  ");
    return out.join('\n').toStdString();
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAt(const QString& path, qint64 at, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST_F(DatabaseFailsMidRun, TheDatabaseIsNamedOnceAndItsLogsListedForItNotForTheMemory) {
    // What one sound download of the instrument stores.
    runWith(QStringLiteral("sound"), {});
    const std::string whole = contentOf(modMain::DatabasePath);

    std::optional<testsupport::FileSizeLimit> diskFull;
    QByteArray header;  // the database's first bytes, as they were before another program wrote over them
    const auto writeOver = [&](const QString& db) {
        header = readBytes(db).left(100);
        writeAt(db, 0, QByteArray(100, 'x'));
    };
    const auto mendHeader = [&](const QString& db) { writeAt(db, 0, header); };
    struct Case {
        const char* name;
        bool storedBefore;  // a download without removal stored every log before
        std::function<void(const QString&db)> fail, mend;
        const char* cause;
        int listed;  // the logs of the kinds stored after the failure
    };
    const Case cases[] = {
        // The database cannot grow: the kinds that need a new page of it fail.
        {"the disk fills", false, [&](const QString& db) { diskFull.emplace(QFileInfo(db).size()); },
         [&](const QString&) { diskFull.reset(); }, "disk I/O error", 7},
        {"written over", false, writeOver, mendHeader, "file is not a database", 13},
        // The walks' own lookups meet the database too, as the trend files are there.
        {"written over, its logs stored before", true, writeOver, mendHeader, "file is not a database", 13},
    };
    const QString damaged = modMain::LoadResText(5479);
    for (const bool japanese : {false, true}) {
        platform::setUiLanguage(japanese ? platform::UiLanguage::Japanese : platform::UiLanguage::English);
        const QString forTheDatabase = modMain::LoadResText(5940);
        const QString inTheMemory =
            japanese ? QStringLiteral("h)。") : QStringLiteral("h in the log memory. ");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (japanese ? " ja" : " en"));
            const QString folder =
                QString::fromUtf8(c.name).replace(' ', '-').remove(',') + (japanese ? "-ja" : "-en");
            if (c.storedBefore) {
                sim.setImage(everykind::image());
                automaticRun(folder, false);
            }
            const int erased = sim.eraseCount();
            runWith(folder, c.fail);
            const QString db = modMain::DatabasePath;
            c.mend(db);
            const QString cause = QString::fromUtf8(c.cause);
            const QString told =
                japanese ? QStringLiteral(
                               "ZD-4410 このダウンロードのログを保存している途中でデータベース %1 が"
                               "失敗しました: %2。保存できなかったログを下に示します。ログは保存"
                               "されるまで ZD-4410 に残ります。")
                               .arg(db, cause)
                         : QStringLiteral(
                               "ZD-4410 The database %1 failed while this download's logs were "
                               "stored: %2. The logs it could not take are named below; they stay in "
                               "the ZD-4410 until a download stores them.")
                               .arg(db, cause);
            const QStringList lines = shown();
            EXPECT_EQ(lines.count(told), 1) << lines.join('\n').toStdString();
            EXPECT_EQ(serialLogOf(modMain::ProgramFolder).count(told), 1);
            const qsizetype at = lines.indexOf(told);
            int listed = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                EXPECT_FALSE(lines[i].contains(damaged)) << lines[i].toStdString();
                if (!lines[i].contains(forTheDatabase)) continue;
                ++listed;
                EXPECT_GT(i, at) << "a log is listed below the line that names the database";
                EXPECT_TRUE(lines[i].contains(inTheMemory + forTheDatabase)) << lines[i].toStdString();
            }
            EXPECT_EQ(listed, c.listed) << lines.join('\n').toStdString();
            EXPECT_EQ(sim.eraseCount(), erased);

            // Sound again, in the same location: every log stored once, then erased.
            runWith(folder, {});
            EXPECT_EQ(sim.eraseCount(), erased + 1) << shown().join('\n').toStdString();
            EXPECT_FALSE(shown().join('\n').contains(QStringLiteral("ZD4410.db")));
            EXPECT_EQ(contentOf(modMain::DatabasePath), whole);
        }
    }
    platform::setUiLanguage(platform::UiLanguage::System);
}

// Another program takes the database once the first kind is stored and lets it go as soon as the run
// names it: the run waited for it once, and no later kind asked it again (the later kinds would have
// stored their logs then). Every log of the later kinds is listed for the database, nothing is erased,
// and the next run stores everything.
TEST_F(DatabaseFailsMidRun, ADatabaseAnotherProgramTakesIsWaitedForOnceInARun) {
    platform::setUiLanguage(platform::UiLanguage::English);
    runWith(QStringLiteral("sound"), {});
    const std::string whole = contentOf(modMain::DatabasePath);

    std::optional<platform::Database> other;
    QMetaObject::Connection letGo;
    const int erased = sim.eraseCount();
    runWith(QStringLiteral("taken"), [&](const QString& db) {
        other.emplace(platform::Database::open(db));
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        const QString failed = modMain::LoadResText(5941, db, QString()).section(QLatin1Char(':'), 0, 0);
        letGo = QObject::connect(window->downloadPage()->rtbLog->document(), &QTextDocument::contentsChanged,
                                 [&, failed] {
                                     if (other && shown().join('\n').contains(failed)) other.reset();
                                 });
    });
    QObject::disconnect(letGo);
    ASSERT_FALSE(other.has_value()) << "the run never named the database";
    const QStringList lines = shown();
    const QString told = QStringLiteral(
                             "ZD-4410 The database %1 failed while this download's logs were stored: "
                             "database is locked. The logs it could not take are named below; they stay "
                             "in the ZD-4410 until a download stores them.")
                             .arg(modMain::DatabasePath);
    EXPECT_EQ(lines.count(told), 1) << lines.join('\n').toStdString();
    const qsizetype listed = lines.filter(modMain::LoadResText(5940)).size();
    EXPECT_EQ(listed, 13) << lines.join('\n').toStdString();
    const platform::RecordSet kinds = platform::Database::open(modMain::DatabasePath)
                                          .query(QStringLiteral("SELECT DISTINCT Types FROM Log_Head"));
    for (int r = 0; r < kinds.rowCount(); ++r)
        EXPECT_TRUE(records::IsTrendKind(int(kinds.toInt(r, QStringLiteral("Types")))) &&
                    kinds.toInt(r, QStringLiteral("Types")) != records::kTypeAlarmTrend)
            << "a kind after the failure stored its logs";
    EXPECT_EQ(sim.eraseCount(), erased);

    runWith(QStringLiteral("taken"), {});
    EXPECT_EQ(sim.eraseCount(), erased + 1) << shown().join('\n').toStdString();
    EXPECT_EQ(contentOf(modMain::DatabasePath), whole);
    platform::setUiLanguage(platform::UiLanguage::System);
}

// A disk that is truly full under the database (a small file system of its own, where one can be
// mounted), filled once the first kind is stored: the database is named with the engine's words for a
// full disk, no log is blamed on the memory, nothing is erased; with room again, the next run in the
// same location stores everything and erases.
TEST_F(DatabaseFailsMidRun, ADiskThatFillsUnderTheDatabaseIsNamedAndTheNextRunStoresAll) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk takes root";
    platform::setUiLanguage(platform::UiLanguage::English);
    runWith(QStringLiteral("sound"), {});
    const std::string whole = contentOf(modMain::DatabasePath);

    const QString folder = QStringLiteral("full");
    testsupport::SmallDisk disk(dir.filePath(folder), QStringLiteral("16m"));
    ASSERT_TRUE(disk.mounted());
    QString filler;
    const int erased = sim.eraseCount();
    runWith(folder, [&](const QString& db) {
        filler = QFileInfo(db).dir().filePath(QStringLiteral("filler"));
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray chunk(64 * 1024, '\0');
        while (f.write(chunk) == chunk.size() && f.flush()) {
        }
    });
    const QStringList lines = shown();
    const QString told = QStringLiteral(
                             "ZD-4410 The database %1 failed while this download's logs were stored: "
                             "database or disk is full. The logs it could not take are named below; they "
                             "stay in the ZD-4410 until a download stores them.")
                             .arg(modMain::DatabasePath);
    EXPECT_EQ(lines.count(told), 1) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.filter(modMain::LoadResText(5940)).isEmpty());
    EXPECT_TRUE(lines.filter(modMain::LoadResText(5479)).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_EQ(sim.eraseCount(), erased);

    ASSERT_TRUE(QFile::remove(filler));
    runWith(folder, {});
    EXPECT_EQ(sim.eraseCount(), erased + 1) << shown().join('\n').toStdString();
    EXPECT_EQ(contentOf(modMain::DatabasePath), whole);
    platform::setUiLanguage(platform::UiLanguage::System);
}

}  // namespace
