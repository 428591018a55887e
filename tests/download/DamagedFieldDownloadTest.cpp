// A field that names something names only what the instrument writes: an interval record's gas, an
// alarm-trend header's block word, an interval header's gas tag and its interval. (An event's status
// is any the instrument may write: StatusOutsideTableProgramTest.)
// One byte changed in such a field, and the real program's automatic download with data removal,
// against the simulator program on a pseudo-terminal, stores every sound log as a complete read of the
// sound memory stores it, names the damaged place in the serial log, and erases nothing.
#include <QRegularExpression>

#include "tests/download/ProgramRunFixture.h"

namespace {

// Where the six interval logs of everykind::image(2) lie.
std::vector<testimage::IntervalPlacement> intervalPlacements() {
    testimage::MemoryImageBuilder b;
    std::vector<testimage::IntervalLog> logs;
    for (int n = 0; n < 6; ++n) logs.push_back(everykind::intervalLog(n, 400));
    return b.placeIntervalLogs(logs);
}

struct Case {
    const char* name;
    qint32 address;
    quint8 was, value;
    // The place the serial log names: the exact line, or for the interval ring any line naming a place
    // from `from` to `to` (the damaged log's bytes), as the walk names the unit where it found it.
    QString line;
    qint32 from = -1, to = -1;
    // The rows of the sound memory's read that belong to the damaged log: they may be missing or differ.
    QString damagedRows;
};

using Content = std::map<QString, QStringList>;

// The content without the rows that match the pattern.
Content without(const Content& content, const QRegularExpression& rows) {
    Content out;
    for (const auto& [table, texts] : content) {
        QStringList kept;
        for (const QString& t : texts)
            if (!rows.match(t).hasMatch()) kept << t;
        out[table] = kept;
    }
    return out;
}

// True when the serial log names a place of the interval ring from `from` to `to`.
bool namesIntervalPlace(const QString& serialLog, qint32 from, qint32 to) {
    static const QRegularExpression place(QStringLiteral("Interval Trend ring at ([0-9A-F]{5})h: "));
    for (auto it = place.globalMatch(serialLog); it.hasNext();) {
        const qint32 at = it.next().captured(1).toInt(nullptr, 16);
        if (at >= from && at < to) return true;
    }
    return false;
}

class DamagedFieldDownloadTest : public ProgramRunFixture {};

TEST_F(DamagedFieldDownloadTest, EachFieldNamingWhatTheInstrumentNeverWritesIsNamedAndNothingErased) {
    const std::vector<testimage::IntervalPlacement> interval = intervalPlacements();
    const testimage::IntervalPlacement& second = interval[1];  // the log of 2024-01-02 01:00
    const qint32 records = second.sections[0] + 2;             // its first data record
    const QString secondLogRows = QStringLiteral("2024-01-02");
    const Case cases[] = {
        // The second record of gas 1 named as gas 4, which the header does not list.
        {"a record's gas", records + 4 + 2, 0x81, 0x84, {}, second.header, second.next, secondLogRows},
        // The second ring block's header names the first, which holds another log's header.
        {"an alarm-trend header's block word", 0x13000 + 3, 0x01, 0x00,
         QStringLiteral("Alarm Trend block 13000h: a block word that names another log's block"), -1, -1,
         QStringLiteral("2024-06-02")},
        // The second gas block's tag names slot 0, listed already.
        {"a header's gas tag",
         second.header + 60 + 26,
         0x03,
         0x02,
         {},
         second.header,
         second.next,
         secondLogRows},
        // An interval word of 0.
        {"a header's interval word of 0",
         second.header + 59,
         0x0A,
         0x00,
         {},
         second.header,
         second.next,
         secondLogRows},
    };

    // What a complete read of the sound memory stores, in process.
    sim.setImage(image);
    const Content reference = completeRead(QStringLiteral("reference"));

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = everykind::image(2);
        ASSERT_EQ(quint8(damaged[c.address]), c.was);
        damaged[c.address] = char(c.value);
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(damaged), damaged.size());
        }
        const QString folder = newFolder(QStringLiteral("program%1").arg(n++));
        const RunResult r = run(folder, {}, 90000);
        EXPECT_TRUE(r.failed) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.complete);
        EXPECT_FALSE(r.erased);
        if (!c.line.isEmpty())
            EXPECT_EQ(r.serialLog.count(c.line), 1) << c.line.toStdString();
        else
            EXPECT_TRUE(namesIntervalPlace(r.serialLog, c.from, c.to))
                << "no place from " << std::hex << c.from << " to " << c.to << " named:\n"
                << r.serialLog.right(2500).toStdString();
        // Every sound log as the complete read of the sound memory stores it, nothing invented.
        const QRegularExpression damagedRows(c.damagedRows);
        const Content stored = databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
        const Content soundStored = without(stored, damagedRows);
        const Content soundReference = without(reference, damagedRows);
        EXPECT_TRUE(soundStored == soundReference) << difference(soundReference, soundStored);
    }
}

}  // namespace
