// The real program's automatic download with removal, the simulator program behind a port that stays:
// within one memory read the instrument read (A) is pulled, so that a block times out, another (B) is
// docked, and A is docked back with no gap, at several block counts. The repeat asks who answers before
// it reads: where B answers, nothing is stored or erased and the program says which instrument
// answered; where A is back by then, the repeat reads A alone and the run stores exactly what a
// download of A stores, then erases A. Nothing of B is ever filed under A.
#include "tests/download/OtherInstrument.h"
#include "tests/download/ProgramRunFixture.h"

namespace {

class SwapsWithinOneRead : public ProgramRunFixture {};

TEST_F(SwapsWithinOneRead, NothingOfTheOtherIsStoredAndTheFirstIsErasedOnlyWhole) {
    referenceDownload();
    const auto reference = databaseContent(modMain::DatabasePath);
    const QString serialA = QString::fromLatin1(sim.value("IN")).trimmed();
    const QString otherImage = QDir(work.path()).filePath(QStringLiteral("other.dat"));
    {
        QFile f(otherImage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(otherinstrument::image());
    }
    const QString other = otherImage + QLatin1Char(':') + QLatin1String(otherinstrument::kSerialNo);

    struct Case {
        const char* name;
        QStringList changes;  // --change arguments of the simulator
        bool storedWhole;     // else nothing stored
    };
    const Case cases[] = {
        {"B at a time-out of the first block, A back at the repeat's check",
         {QStringLiteral("EP,R,:1:lost"), QStringLiteral(":1")},
         true},
        {"B at a time-out of block 60, answering the repeat's check, A back after it",
         {QStringLiteral("EP,R,:60:lost"), QStringLiteral(":2")},
         false},
        {"B at a time-out of block 150, A back after three requests",
         {QStringLiteral("EP,R,:150:lost"), QStringLiteral(":4")},
         false},
        {"B with no gap at block 30, A back at a time-out twenty blocks on",
         {QStringLiteral("EP,R,:30"), QStringLiteral("EP,R,:20:lost")},
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList simArgs{QStringLiteral("--other"), other};
        for (const QString& change : c.changes) simArgs << QStringLiteral("--change") << change;
        const QString folder = newFolder(QStringLiteral("case%1").arg(n++));
        const RunResult r = run(folder, simArgs, testsupport::kProgramRunMs);
        const std::string log = r.serialLog.right(3000).toStdString();
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
        EXPECT_TRUE(r.serialLog.contains(QLatin1String("= timeout ="))) << log;
        const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        if (c.storedWhole) {
            EXPECT_TRUE(r.ended && r.complete && r.erased) << log;
            EXPECT_TRUE(stored == reference) << difference(stored, reference);
        } else {
            EXPECT_TRUE(r.failed) << log;
            EXPECT_FALSE(r.erased) << log;
            for (const char* table : {"log_head", "power_event", "alarm_event", "snapshot"})
                EXPECT_TRUE(stored.count(QLatin1String(table)) == 0 ||
                            stored.at(QLatin1String(table)).isEmpty())
                    << table;
            const QString told =
                modMain::LoadResText(5889, QLatin1String(otherinstrument::kSerialNo), serialA).trimmed();
            EXPECT_TRUE(r.serialLog.contains(told)) << log;
        }
    }
}

// A block that comes after its time-out comes before the answer to the next request: the repeat's
// check takes it, and the run stores exactly what a download of the instrument stores, then erases it.
TEST_F(SwapsWithinOneRead, ABlockThatComesAfterItsTimeOutNeverLandsInTheRepeat) {
    referenceDownload();
    const auto reference = databaseContent(modMain::DatabasePath);
    const QString folder = newFolder(QStringLiteral("late"));
    const RunResult r = run(folder, {QStringLiteral("--fault"), QStringLiteral("late:EP,R,0005:1:0:3500")},
                            testsupport::kProgramRunMs);
    EXPECT_TRUE(r.serialLog.contains(QLatin1String("= timeout ="))) << r.serialLog.right(3000).toStdString();
    EXPECT_TRUE(r.ended && r.complete && r.erased) << r.serialLog.right(3000).toStdString();
    const auto stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
    EXPECT_TRUE(stored == reference) << difference(stored, reference);
}

}  // namespace
