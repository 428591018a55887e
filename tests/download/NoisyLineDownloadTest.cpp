// The automatic download of the real program over a bad line: the simulated instrument on a
// pseudo-terminal hands every reply over in pieces of five bytes, a millisecond apart, as a USB
// bridge does, and the line puts a noise line before every fourth text reply, or changes one data
// byte of every seventh. The database must be exactly what a clean download of the same image
// gives, and the run must end complete, or failed when the damage meets the answer to the erase
// start (which is never sent twice).
#include "tests/download/ProgramRunFixture.h"

namespace {

// The line's behaviour is all in the simulator's arguments; a run over the slow line may take 120 s.
class NoisyLineDownload : public ProgramRunFixture {
protected:
    RunResult run(const QString& name, const QStringList& lineArgs) {
        const QString folder = newFolder(name);
        db = QDir(folder).filePath(QStringLiteral("ZD4410.db"));
        return ProgramRunFixture::run(folder, lineArgs, testsupport::kProgramRunMs);
    }

    std::map<QString, QStringList> referenceContent() {
        referenceDownload();
        return databaseContent(modMain::DatabasePath);
    }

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
