// The interval ring. Memory blocks carry no checksum: a line error changes a byte for one download, a worn
// cell for every one. The real program's automatic download with data removal, against the simulator program
// on a pseudo-terminal, first of the damaged memory and then of the sound one into the same data
// location: the damaged read names the damage, stores nothing of the log it struck and erases
// nothing; the sound read then leaves exactly what a single sound read stores (every table, every
// trend file to the byte) and erases. The same damage read twice stores nothing twice.
#include <QRegularExpression>

#include <functional>
#include <set>

#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"
#include "tests/download/IntervalRingShapes.h"
#include "tests/download/ProgramRunFixture.h"
#include "tests/download/TrendFiles.h"

namespace {

namespace bd = modBinaryDump;
using Content = std::map<QString, QStringList>;
using Files = std::map<QString, QByteArray>;

struct Change {
    qint32 address;
    quint8 value;
};

struct Case {
    const char* name;
    std::vector<Change> changes;
    QString struckRows;  // the rows of the log the damage struck: none of them stored by the damaged read
    QByteArray sound{};  // the memory the damage strikes; empty: everykind::image(2)
};

// A ring written past its end, a blank gap after its newest log: four logs of 2024-01-01 to 2024-01-04,
// numbered 0 to 3, from 4FE00h across the ring's end.
struct WrappedRing {
    QByteArray image;
    std::vector<testimage::IntervalPlacement> logs;
};
WrappedRing wrappedRing() {
    testimage::MemoryImageBuilder b = ringshapes::withBlankRing();
    std::vector<testimage::IntervalLog> logs;
    for (int n = 0; n < 4; ++n) {
        logs.push_back(everykind::intervalLog(n, 60));
        logs.back().header.logNo = quint16(n);
    }
    const std::vector<testimage::IntervalPlacement> placed = b.placeIntervalLogs(logs, 0x4FE00);
    return {b.image(), placed};
}

// A log's number with a byte changed, in a ring with a blank page: the logs count on by one from the
// oldest to the newest, so the number that breaks the count names its log, which is not stored. Of
// two logs alone the numbers cannot tell which changed: neither is stored.
std::vector<Case> logNumberCases() {
    const std::vector<testimage::IntervalPlacement> linear = everykind::intervalPlacements();
    const WrappedRing wrapped = wrappedRing();
    const ringshapes::WrappedRing two = ringshapes::wrappedBehindTail();
    const auto number = [](qint32 header) { return header + 2; };
    return {
        {"linear ring: the oldest log's number",
         {{number(linear[0].header), 0x01}},
         QStringLiteral("2024-01-01")},
        {"linear ring: a middle log's number",
         {{number(linear[2].header), 0x01}},
         QStringLiteral("2024-01-03")},
        {"linear ring: the newest log's number",
         {{number(linear[5].header), 0xFF}},
         QStringLiteral("2024-01-06")},
        {"wrapped ring: the oldest log's number",
         {{number(wrapped.logs[0].header), 0x01}},
         QStringLiteral("2024-01-01"),
         wrapped.image},
        {"wrapped ring: a middle log's number",
         {{number(wrapped.logs[1].header), 0x01}},
         QStringLiteral("2024-01-02"),
         wrapped.image},
        {"wrapped ring: the newest log's number",
         {{number(wrapped.logs[3].header), 0xFF}},
         QStringLiteral("2024-01-04"),
         wrapped.image},
        {"wrapped ring of two logs: the newer one's number",
         {{number(two.b), 0xFF}},
         QStringLiteral("2024-01-0[67]"),
         two.image},
    };
}

// Three logs from 40000h, the newest of four gases (of 2024-01-03 02:00) still logging (no trailer) or
// closed with its trailer: 30 intervals of each gas in runs of one, then a run of three of each; with
// `cut`, one more sample of gas 0, an interval its end cut after that gas. The address of the run byte of
// each gas's last record.
struct FourGasRing {
    QByteArray image;
    std::array<qint32, 4> lastRun{};
};
FourGasRing fourGasRing(bool cut, bool closed) {
    testimage::MemoryImageBuilder b = ringshapes::withBlankRing();
    std::vector<testimage::IntervalLog> logs = {ringshapes::summarisedLog(0, 60),
                                                ringshapes::summarisedLog(1, 60)};
    testimage::IntervalLog newest = ringshapes::summarisedLog(2, 1);
    std::vector<testimage::IntervalRecord> records;
    for (int i = 0; i < 30; ++i)
        for (int g = 0; g < 4; ++g) records.push_back(testimage::IntervalRecord::sample(g, quint16(100 + g)));
    for (int g = 0; g < 4; ++g) records.push_back(testimage::IntervalRecord::sample(g, quint16(105 + g), 3));
    if (cut) records.push_back(testimage::IntervalRecord::sample(0, 101));
    newest.sections = {records};
    if (closed)
        newest.dateTrailerAsWritten();
    else
        newest.trailer.reset();
    logs.push_back(newest);
    const qint32 header = b.placeIntervalLogs(logs).back().header;
    FourGasRing r{b.image()};
    for (const bd::RingUnit& u : bd::DecodeRing(r.image).units)
        if (u.at > header && u.isSample()) r.lastRun[size_t(u.slot())] = u.at + 3;
    return r;
}

// A log whose gases' counts lie more than one sample apart, without its trailer or with it: a run
// changed on the line, as the instrument samples every listed gas each interval.
std::vector<Case> countCases() {
    const QString newest = QStringLiteral("2024-01-03");
    std::vector<Case> out;
    for (const bool closed : {false, true}) {
        const FourGasRing even = fourGasRing(false, closed), cut = fourGasRing(true, closed);
        out.push_back({closed ? "four gases with their trailer: one gas two short"
                              : "four gases without a trailer: one gas two short",
                       {{even.lastRun[3], 1}},
                       newest,
                       even.image});
        out.push_back({closed ? "four gases with their trailer, one gas one ahead: another raised two"
                              : "four gases without a trailer, one gas one ahead: another raised two",
                       {{cut.lastRun[2], 5}},
                       newest,
                       cut.image});
    }
    return out;
}

// The cases, on the second interval log of everykind::image(2) (of 2024-01-02 01:00) unless said.
std::vector<Case> cases() {
    const std::vector<testimage::IntervalPlacement> logs = everykind::intervalPlacements();
    const testimage::IntervalPlacement& first = logs[0];
    const testimage::IntervalPlacement& second = logs[1];
    const qint32 records = second.sections[0] + 2;
    const QString secondRows = QStringLiteral("2024-01-02");
    const QByteArray image = everykind::image(2);
    const qint32 date = qint32(bd::HeaderLayoutAt(image, second.header)->date);
    std::vector<Change> fiveInARow;
    for (int k = 0; k < 5; ++k) fiveInARow.push_back({records + 4 * (4 + k) + 2, 0x84});
    return {
        // A record of gas 1 tagged with gas 4, which the header does not list: passed over on the grid,
        // the samples after it would be stored a run early.
        {"a record of an unlisted gas among records", {{records + 4 + 2, 0x84}}, secondRows},
        {"five such records in a row", fiveInARow, secondRows},
        // The first erased byte after the first log's whole trailer: damage of its own place, so the
        // first log is stored whole, summary and all.
        {"a byte after a whole trailer", {{first.next, 0x00}}, QStringLiteral("^$")},
        {"a data section's mark", {{second.sections[0] + 1, 0xEF}}, secondRows},
        {"a trailer's first summary tag no gas tag",
         {{second.trailer + bd::kHeaderKindOffset, 0x30}},
         secondRows},
        // Month 13: the log would be stored under a name dated 1900-01-01, and again under its own.
        {"a header date no calendar holds", {{date + 1, 13}}, secondRows},
        {"a header's mark", {{second.header, 0xEF}}, secondRows},
    };
}

std::vector<Case> allCases() {
    std::vector<Case> all = cases();
    for (Case& c : logNumberCases()) all.push_back(std::move(c));
    for (Case& c : countCases()) all.push_back(std::move(c));
    return all;
}

class DamagedRingThenSoundDownloadTest : public ProgramRunFixture, public ::testing::WithParamInterface<int> {
protected:
    static Content stored(const QString& folder) {
        return databaseContent(QDir(folder).filePath(QStringLiteral("ZD4410.db")));
    }
    static Files trendsOf(const QString& folder) {
        return trendFiles(QDir(folder).filePath(QStringLiteral("Data")));
    }

    // What a single read of the sound memory stores: the tables and the trend files.
    void soundReference() {
        sim.setImage(image);
        reference = completeRead(QStringLiteral("reference"));
        referenceTrends = trendFiles(modMain::DataFolder);
        ASSERT_FALSE(referenceTrends.empty());
    }

    Content reference;
    Files referenceTrends;
};

TEST_P(DamagedRingThenSoundDownloadTest, TheSoundReadLeavesWhatASingleSoundReadStores) {
    const Case c = allCases()[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    if (!c.sound.isEmpty()) image = c.sound;
    soundReference();
    QByteArray damaged = image;
    for (const Change& ch : c.changes) damaged[ch.address] = char(ch.value);
    ASSERT_NE(damaged, image);
    const QString folder = newFolder(QStringLiteral("program"));

    // Twice, as a worn cell reads: named each time, the memory kept, nothing stored twice, and
    // nothing of the struck log stored.
    Content afterFirst;
    for (int read = 0; read < 2; ++read) {
        const RunResult r = runOn(damaged, folder);
        EXPECT_TRUE(r.failed) << r.serialLog.right(2500).toStdString();
        EXPECT_FALSE(r.erased);
        const Content now = stored(folder);
        if (read == 0) afterFirst = now;
        EXPECT_TRUE(now == afterFirst) << difference(afterFirst, now);
        const QRegularExpression struck(c.struckRows);
        const Content sound = without(reference, struck);
        EXPECT_TRUE(without(now, struck) == sound) << difference(sound, without(now, struck));
        if (c.struckRows != QLatin1String("^$")) {
            EXPECT_TRUE(now == sound) << "rows of the struck log stored:\n" << difference(now, sound);
        }
    }

    const RunResult r = runOn(image, folder);
    EXPECT_TRUE(r.complete) << r.serialLog.right(2500).toStdString();
    EXPECT_TRUE(r.erased);
    const Content after = stored(folder);
    EXPECT_TRUE(after == reference) << difference(reference, after);
    EXPECT_TRUE(trendsOf(folder) == referenceTrends);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedRingThenSoundDownloadTest,
                         ::testing::Range(0, int(allCases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             QString name = QString::fromLatin1(allCases()[size_t(info.param)].name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                          QStringLiteral("_"));
                             return name.toStdString();
                         });

// A log a sound read stored keeps its rows and its trend file when a later read of it is damaged.
TEST_F(DamagedRingThenSoundDownloadTest, ADamagedReadAfterASoundOneChangesNothingStored) {
    soundReference();
    const QString folder = newFolder(QStringLiteral("program"));
    QFile(source).remove();
    QByteArray damaged = image;
    const qint32 records = everykind::intervalPlacements()[1].sections[0] + 2;
    damaged[records + 4 + 2] = char(0x84);
    damaged[records + 4 * 9 + 2] = char(0x84);

    // Without removal, so the damaged read meets the same logs.
    const RunResult sound = runOn(image, folder);
    ASSERT_TRUE(sound.complete) << sound.serialLog.right(2500).toStdString();
    const RunResult r = runOn(damaged, folder);
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(r.erased);
    EXPECT_TRUE(stored(folder) == reference) << difference(reference, stored(folder));
    EXPECT_TRUE(trendsOf(folder) == referenceTrends);
}

// The stored content with the logs' numbers left out, and the numbers of the interval trends stored.
Content withoutLogNumbers(Content content) {
    static const QRegularExpression number(QStringLiteral("LogNo=\\d+"));
    for (auto& [table, rows] : content) {
        for (QString& row : rows) row.replace(number, QStringLiteral("LogNo="));
        rows.sort();
    }
    return content;
}
std::multiset<int> intervalLogNumbers(const Content& content) {
    static const QRegularExpression number(QStringLiteral("(^|\\|)LogNo=(\\d+)(\\||$)")),
        interval(QStringLiteral("(^|\\|)Types=1(\\||$)"));
    std::multiset<int> out;
    for (const QString& row : content.at(QStringLiteral("log_head")))
        if (interval.match(row).hasMatch()) out.insert(number.match(row).captured(2).toInt());
    return out;
}

// A count that starts again at 0 (the instrument's count reset) is as the instrument writes it: with the
// newest log (the count run from 300, so that 0 differs in both bytes from the number that would come
// next) and right after the oldest, in a linear ring and in one written round, and in the middle of a
// ring written past its end. Each sound ring is stored whole (as the same ring numbered one by one
// stores it, save the numbers), nothing is named, and the instrument is erased.
TEST_F(DamagedRingThenSoundDownloadTest, ACountThatStartsAgainIsStoredWholeAndErased) {
    struct Shape {
        const char* name;
        QByteArray image;
        std::vector<qint32> headers;  // the surviving logs', oldest first, numbered one by one from 0
    };
    std::vector<Shape> shapes;
    {
        std::vector<qint32> linear;
        for (const testimage::IntervalPlacement& p : everykind::intervalPlacements())
            linear.push_back(p.header);
        shapes.push_back({"linear", everykind::image(2), linear});
        const WrappedRing wrapped = wrappedRing();
        std::vector<qint32> round;
        for (const testimage::IntervalPlacement& p : wrapped.logs) round.push_back(p.header);
        shapes.push_back({"written past its end", wrapped.image, round});
        std::vector<qint32> written, surviving;
        const QByteArray full = everykind::fullIntervalRingImage(&written);
        for (size_t n = 0; n < written.size(); ++n)
            if (bd::WordAt(full, written[n] + 2) == n && bd::MarkAt(full, written[n]))
                surviving.push_back(written[n]);
        shapes.push_back({"written round", full, surviving});
    }
    using Numbering = std::function<quint16(size_t k, size_t logs)>;
    const Numbering newestFrom300 = [](size_t k, size_t logs) { return quint16(k + 1 < logs ? 300 + k : 0); };
    const Numbering afterTheOldest = [](size_t k, size_t) { return quint16(k == 0 ? 100 : k - 1); };
    const Numbering inTheMiddle = [](size_t k, size_t logs) {
        return quint16(k < logs / 2 ? 110 + k : k - logs / 2);
    };
    struct Case {
        const char* name;
        size_t shape;
        Numbering number;
    };
    const Case cases[] = {
        {"linear, with the newest, from 300", 0, newestFrom300},
        {"linear, after the oldest", 0, afterTheOldest},
        {"written past its end, in the middle", 1, inTheMiddle},
        {"written round, with the newest, from 300", 2, newestFrom300},
        {"written round, after the oldest", 2, afterTheOldest},
    };
    std::map<size_t, Content> references;
    int n = 0;
    for (const Case& c : cases) {
        const Shape& shape = shapes[c.shape];
        SCOPED_TRACE(c.name);
        ASSERT_GE(shape.headers.size(), 4u) << shape.name;
        if (!references.count(c.shape)) {
            sim.setImage(shape.image);
            references[c.shape] = withoutLogNumbers(completeRead(QStringLiteral("reference%1").arg(c.shape)));
        }
        QByteArray restarted = shape.image;
        std::multiset<int> numbers;
        for (size_t k = 0; k < shape.headers.size(); ++k) {
            const quint16 no = c.number(k, shape.headers.size());
            restarted[shape.headers[k] + 2] = char(no >> 8);
            restarted[shape.headers[k] + 3] = char(no & 0xFF);
            numbers.insert(no);
        }
        const QString folder = newFolder(QStringLiteral("restarted%1").arg(n++));
        const RunResult r = runOn(restarted, folder);
        EXPECT_TRUE(r.complete && !r.failed) << r.serialLog.right(2500).toStdString();
        EXPECT_TRUE(r.erased);
        EXPECT_FALSE(r.serialLog.contains(QLatin1String("Interval Trend ring")))
            << r.serialLog.right(2500).toStdString();
        const Content content = stored(folder);
        EXPECT_EQ(intervalLogNumbers(content), numbers);
        EXPECT_TRUE(withoutLogNumbers(content) == references[c.shape])
            << difference(references[c.shape], withoutLogNumbers(content));
    }
}

}  // namespace
