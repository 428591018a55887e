// What a damaged download stored is mended by the next sound one. A log in which damage was named
// stores nothing and is listed, and the instrument keeps its memory; the same damage read again (a
// worn cell) stores nothing more; once the memory reads soundly, the same data location holds exactly
// what a single sound download stores, every table and every trend file, and only that download
// erases. Each region's case runs the real program's automatic download with data removal against
// the simulator program on a pseudo-terminal, and is a test of its own.
#include "tests/download/ProgramRunFixture.h"
#include "tests/download/TrendFiles.h"

namespace {

struct Case {
    const char* name;
    qint32 address;
    quint8 was, value;
    QString line;  // the place the serial log names, once
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// everykind::image(2), its fourth snapshot a bar-hole measurement's (tags 42h-45h).
QByteArray usualImage() {
    testimage::MemoryImageBuilder b;
    b.image() = everykind::image(2);
    testimage::SnapshotLog barHole = everykind::snapshotPage(3);
    const testimage::LogHeader sound = barHole.header;
    barHole.header = testimage::LogHeader::withFourGases(0x42);
    barHole.header.serialNo = sound.serialNo;
    barHole.header.date = sound.date;
    b.placeSnapshotPage(3, barHole);
    return b.image();
}

// The byte of a header's month, from the header's start.
qint32 month(const testimage::LogHeader& h) {
    return h.size() - 6;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = [] {
        const qint32 entries = everykind::historyPage(0, false).header.size() + 2;
        const qint32 gasTag = 60, secondGasTag = 60 + 26, fourthGasTag = 60 + 3 * 26;
        const QString noCalendar = QStringLiteral(": a date no calendar holds");
        const QString sixthSlot =
            QStringLiteral(": a gas tag of a slot past the instrument's five gas channels");
        return std::vector<Case>{
            // A power event's month 13.
            {"PowerEvent", 0x200 + 3, 2, 13, QStringLiteral("Power Event page 00200h") + noCalendar},
            // The second alarm trend's month 13: stored, it would be named after 1900-01-01 and stored
            // again under its own name.
            {"AlarmTrend", 0x13000 + month(everykind::alarmLog(1).header), 6, 13,
             QStringLiteral("Alarm Trend block 13000h") + noCalendar},
            // The bar-hole snapshot's last tag read as an interval trend's: its kind would be stored
            // flipped.
            {"Snapshot", 0x30300 + fourthGasTag, 0x45, 0x05,
             QStringLiteral(
                 "Snapshot page 30300h: gas tags of an interval trend and of a bar-hole measurement "
                 "in one header")},
            // CH4's tag read as the sixth slot's: its events would be stored under an unnamed gas, and a
            // sound download's rows of them taken as stored already.
            {"AlarmEvents", 0x50000 + gasTag, 0x02, 0x07,
             QStringLiteral("Alarm Event page 50000h") + sixthSlot},
            // A trouble page's month 13: its events would stay dated 1900-01-01 beside their own.
            {"TroubleEvents", 0x60100 + month(everykind::eventPage(101).header), 3, 13,
             QStringLiteral("Trouble Event page 60100h") + noCalendar},
            // O2's calibration entry read as a second CH4 entry: O2 20.0 -> 20.9 would be stored as CH4,
            // and the sound row taken as stored already.
            {"CalibrationHistory", 0x70000 + entries + 5, 0x61, 0x60,
             QStringLiteral("Calibration History page 70000h: an entry of a gas the page has an entry for "
                            "already")},
            // O2's tag of a bump test read as the sixth slot's.
            {"BumpTest", 0x70100 + secondGasTag, 0x03, 0x07,
             QStringLiteral("Calibration History page 70100h") + sixthSlot},
        };
    }();
    return all;
}

class DamagedThenSoundDownloadTest : public ProgramRunFixture, public ::testing::WithParamInterface<Case> {
protected:
    struct Stored {
        std::map<QString, QStringList> tables;
        std::map<QString, QByteArray> files;
    };
    static Stored storedIn(const QString& folder) {
        return {databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db"))),
                trendFiles(QDir(folder).filePath(QStringLiteral("Data")))};
    }
};

TEST_P(DamagedThenSoundDownloadTest, NothingStoredOfTheDamagedLogAndTheSoundDownloadStoresItWhole) {
    const Case& c = GetParam();
    const QByteArray sound = usualImage();

    // A single sound download: everything stored, the memory erased.
    const QString reference = newFolder(QStringLiteral("reference"));
    const RunResult once = runOn(sound, reference);
    ASSERT_TRUE(once.complete && once.erased) << once.serialLog.right(2500).toStdString();
    const Stored wanted = storedIn(reference);

    QByteArray damaged = sound;
    ASSERT_EQ(quint8(damaged[c.address]), c.was);
    damaged[c.address] = char(c.value);
    const QString folder = newFolder(QStringLiteral("location"));
    // The damage, named and the memory kept; read again as a worn cell gives it, nothing more stored.
    Stored first;
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n == 0 ? "the damaged download" : "the same damage again");
        const RunResult r = runOn(damaged, folder);
        EXPECT_TRUE(r.failed) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.erased);
        EXPECT_EQ(r.serialLog.count(c.line), 1) << c.line.toStdString() << "\n"
                                                << r.serialLog.right(2500).toStdString();
        const Stored now = storedIn(folder);
        if (n == 0) {
            first = now;
            continue;
        }
        EXPECT_TRUE(now.tables == first.tables) << difference(first.tables, now.tables);
        EXPECT_TRUE(now.files == first.files);
    }

    // The sound download into the same data location: what the single one stored, and the erase.
    const RunResult r = runOn(sound, folder);
    EXPECT_TRUE(r.complete) << r.serialLog.right(2500).toStdString();
    EXPECT_TRUE(r.erased);
    const Stored got = storedIn(folder);
    EXPECT_TRUE(got.tables == wanted.tables) << difference(wanted.tables, got.tables);
    EXPECT_TRUE(got.files == wanted.files);
}

INSTANTIATE_TEST_SUITE_P(EachRegion, DamagedThenSoundDownloadTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
