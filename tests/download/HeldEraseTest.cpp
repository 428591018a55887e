// What holds the erase, told where the person looks, in the automatic mode whose power-off reset
// empties the information log: a trend file whose sync fails holds its kind's commit and the erase,
// and a stored log whose samples were not whole on the disk is written again and named. Both are
// shown again after the reset and written to the serial log. In process, on a small image.
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include "core/modTrendFile.h"
#include "records/LogType.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/FsyncProbe.h"

namespace {

namespace tf = modTrendFile;
constexpr long R = DownloadControl::kRed;

class HeldEraseTest : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        tf::SyncWrittenFiles();  // what an earlier test left to sync
        sim.setImage(image);
    }
    void TearDown() override {
        testsupport::fsyncProbe() = {};
        DownloadFixture::TearDown();
    }

    static int rowsOfTypes(int a, int b) {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        return db.query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types=? OR Types=?"), {a, b})
            .rowCount();
    }
    QString serialLogText() const {
        QFile f(QDir(modMain::ProgramFolder).filePath(QStringLiteral("SerialLog.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    const QByteArray image = everykind::image();
};

TEST_F(HeldEraseTest, ASyncThatFailsHoldsItsKindsCommitAndTheEraseToldAfterTheReset) {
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
    EXPECT_EQ(rowsOfTypes(records::kTypeInterval, records::kTypeBarHole), 0);
    // A later kind, committed once its own syncs succeeded.
    EXPECT_GT(rowsOfTypes(records::kTypeAlarmTrend, records::kTypeAlarmTrend), 0);
    const QString line = modMain::LoadResText(5842, QDir(modMain::DataLocation).relativeFilePath(failed),
                                              modMain::LoadResText(5847));
    const std::vector<InfoLine> lines = stepLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), InfoLine{line, R}), 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (InfoLine{modMain::LoadResText(5486).trimmed(), R}));
    EXPECT_TRUE(serialLogText().contains(line));

    // Every sync succeeds now: the next run stores the interval logs and erases.
    automaticRun(QStringLiteral("automatic"));
    EXPECT_EQ(sim.eraseCount(), erased + 1);
    EXPECT_GT(rowsOfTypes(records::kTypeInterval, records::kTypeBarHole), 0);
    EXPECT_EQ(stepLines(),
              (std::vector<InfoLine>{{modMain::LoadResText(5410).trimmed(), DownloadControl::kAutoDone}}));
}

TEST_F(HeldEraseTest, AStoredLogWrittenAgainIsNamedAfterTheResetAndBeforeTheErase) {
    automaticRun(QStringLiteral("automatic"), /*remove=*/false);
    QDirIterator it(modMain::DataFolder, {QStringLiteral("iv*.Dat")}, QDir::Files,
                    QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    const QString file = it.next();
    QFile f(file);
    const QByteArray sound = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    ASSERT_FALSE(sound.isEmpty());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(QByteArray(sound.size(), '\0')), sound.size());  // zeros at its length
    f.close();

    // The settings the first run saved would keep its boxes: this run removes the data.
    QFile::remove(QDir(modMain::ProgramFolder).filePath(QStringLiteral("ZD4410.ini")));
    const int erased = sim.eraseCount();
    automaticRun(QStringLiteral("automatic"));
    EXPECT_EQ(sim.eraseCount(), erased + 1);
    const QString mark(QChar(1));
    const QString told = modMain::LoadResText(5488, mark, mark, mark).section(mark, 0, 0).trimmed();
    int shown = 0;
    for (const InfoLine& l : stepLines()) shown += l.text.startsWith(told);
    EXPECT_EQ(shown, 1);
    const QString serial = serialLogText();
    const qsizetype erase = serial.indexOf(QLatin1String("--- Data Remove Start Sequence---"));
    ASSERT_GE(erase, 0);
    EXPECT_EQ(serial.left(erase).count(told), 1);
    QFile back(file);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), sound);
}

}  // namespace
