// A log whose header ends within a few bytes of its page's end begins its data section (its mark and
// first record) at the next page. The first record's kind byte at mark + 4, changed on the line into a
// header's kind (00h or 40h), makes that mark read as a header that fails its own checks. Where the
// log ends is then in question: it is not stored, it is listed, and the instrument keeps it; a later
// sound read leaves exactly what one sound download stores, and only that read lets the memory be
// erased. Beside them, the sound shapes such a rule must leave stored: a log the power cut before its
// first sample with the next log after it, a log with no sample, and page-start sections undamaged.
// Every read goes into a real database and data folder.

#include <QDir>
#include <QFile>

#include <functional>

#include "core/modBinaryDump.h"
#include "records/LogBatch.h"
#include "records/clsIntervals.h"
#include "tests/download/DatabaseContent.h"
#include "tests/download/EveryKindImage.h"
#include "tests/download/TrendFiles.h"
#include "tests/records/RecordsTestBase.h"

namespace {

namespace bd = modBinaryDump;
using namespace testimage;

constexpr qint32 kPage = bd::kPageSize;

// ---- Rings with a data section at a page start

// The logs of a ring, where the first is written, and the log whose data section is to begin a page.
struct RingPlan {
    std::vector<IntervalLog> logs;
    qint32 from = bd::kIntervalStart;
    size_t pageStart = 1;
};

// A ring written as the instrument writes it, and the mark of the section that begins a page.
struct LaidRing {
    QByteArray image;
    qint32 section = -1;
    QString names;  // that log's name as stored
};

IntervalLog logOf(int n, int samples, bool closed = true) {
    IntervalLog log = everykind::intervalLog(n, samples, false);
    if (!closed) log.trailer.reset();
    log.balanceSamples();
    log.startOnNewPage = false;
    return log;
}

// Where the logs landed: is the ring the one wanted?
using Fits = std::function<bool(const std::vector<IntervalPlacement>&, size_t chosen)>;

// The chosen log's data section begins a page, its header in the page before.
bool sectionAtPageStart(const std::vector<IntervalPlacement>& at, size_t chosen) {
    const qint32 section = at[chosen].sections.front();
    return section % kPage == 0 && at[chosen].header / kPage != section / kPage;
}

// Lays the plan's logs out as the instrument writes them, events added to the log before the chosen
// one (an event takes four bytes and no sample) until the ring fits.
LaidRing layOut(RingPlan plan, const Fits& fits = sectionAtPageStart) {
    for (size_t n = 0; n < plan.logs.size(); ++n) plan.logs[n].header.logNo = quint16(101 + n);
    std::vector<IntervalRecord>& before = plan.logs[plan.pageStart - 1].sections.back();
    for (int events = 0; events < kPage / 4; ++events) {
        MemoryImageBuilder b;
        b.fill(bd::kIntervalStart, 0x10000, 0xFF);
        qint32 address = plan.from;
        std::vector<IntervalPlacement> at;
        for (IntervalLog log : plan.logs) {
            log.dateTrailerAsWritten();
            at.push_back(everykind::placeAsInstrument(b, log, address));
            address = at.back().next;
        }
        const RawDate& d = plan.logs[plan.pageStart].header.date;
        if (fits(at, plan.pageStart))
            return {b.image(), at[plan.pageStart].sections.empty() ? -1 : at[plan.pageStart].sections.front(),
                    QString::asprintf("iv%02d%02d%02d%02d_SN-E2E", d.dd, d.hh, d.nn, d.ss)};
        before.insert(before.begin() + 1, IntervalRecord::event(0, 5, 3));
    }
    ADD_FAILURE() << "no ring as wanted";
    return {};
}

// Two closed logs from the ring's start, the second's section at a page start.
RingPlan twoClosedLogs() {
    return {{logOf(0, 24), logOf(1, 300)}, bd::kIntervalStart, 1};
}

// Logs written from near the ring's end on past 4FFFFh at 40000h, a blank gap before the first.
RingPlan gapRing() {
    RingPlan plan{{}, bd::kIntervalLastPage - 0x1F * kPage, 3};
    for (int n = 0; n < 5; ++n) plan.logs.push_back(logOf(n, 700));
    return plan;
}

// A ring written round, no blank page left: the newest log runs on past 4FFFFh over the first log's
// head, the rest of that log after it.
RingPlan writtenRound() {
    RingPlan plan{{}, bd::kIntervalStart + 0x20, 3};
    for (int n = 0; n < 4; ++n) plan.logs.push_back(logOf(n, 5200));
    return plan;
}

// The newest log open (the instrument still logging), its section at a page start.
RingPlan openNewest() {
    return {{logOf(0, 300), logOf(1, 24), logOf(2, 300, false)}, bd::kIntervalStart, 2};
}

// The ring written round, the instrument's clock set back three years before its last two logs.
RingPlan clockSetBack() {
    RingPlan plan = writtenRound();
    plan.pageStart = 2;
    for (size_t n = 2; n < plan.logs.size(); ++n) plan.logs[n].header.date.yy -= 3;
    return plan;
}

// ---- Reads into a data location

// What one read did: whether it ended normally, named damage or left logs unstored, and stored.
struct Read {
    bool ok = false;
    QString failLine;
    size_t unstored = 0;
    bool stored = false;
    // What the automatic download does next: erase the memory only after a read that stored every log,
    // named nothing and left none unstored.
    bool erases() const { return ok && stored && failLine.isEmpty() && unstored == 0; }
};

// What a data location holds: every table's rows and every trend file's bytes.
struct Held {
    std::map<QString, QStringList> tables;
    std::map<QString, QByteArray> files;
};

class PageStartSectionTest : public RecordsDbTest {
protected:
    // The data location at `folder` under the test's root, made when new: where the program-wide paths
    // point from here on.
    void useLocation(const QString& folder) {
        const QString at = root + QLatin1Char('/') + folder;
        modMain::DatabasePath = at + QStringLiteral("/ZD4410.db");
        modMain::DataFolder = at + QStringLiteral("/Data");
        if (QFile::exists(modMain::DatabasePath)) return;
        QDir().mkpath(modMain::DataFolder);
        modMain::CreateLogDatabase(modMain::DatabasePath);
    }

    Read readAndStore(const QByteArray& bytes) {
        image.image() = bytes;
        saveImage();
        clsIntervals logs;
        Read r;
        r.ok = logs.ReadBinaryLog(imagePath);
        r.failLine = logs.FailLine();
        r.unstored = logs.Unstored().size();
        r.stored = records::StoreEachLog(logs, instrument,
                                         [](clsInterval& log, platform::Database& db) { log.StoreInto(db); });
        return r;
    }

    static Held held() { return {databaseContent(modMain::DatabasePath), trendFiles(modMain::DataFolder)}; }
};

std::string differenceOf(const Held& wanted, const Held& got) {
    std::string out = difference(wanted.tables, got.tables);
    for (const auto& [path, bytes] : wanted.files)
        if (!got.files.count(path) || got.files.at(path) != bytes)
            out += "trend file " + path.toStdString() + "\n";
    for (const auto& [path, bytes] : got.files)
        if (!wanted.files.count(path)) out += "trend file left " + path.toStdString() + "\n";
    return out;
}

TEST_F(PageStartSectionTest, AKindByteReadAsAHeaderKeepsTheLogUntilASoundReadStoresItWhole) {
    const struct {
        const char* name;
        RingPlan (*plan)();
        bool full;  // no blank page left
    } rings[] = {{"two closed logs", &twoClosedLogs, false},
                 {"a ring with a gap, written past its end", &gapRing, false},
                 {"a ring written round", &writtenRound, true},
                 {"an open newest log", &openNewest, false},
                 {"a ring written round, the clock set back", &clockSetBack, true}};
    for (const auto& ring : rings) {
        SCOPED_TRACE(ring.name);
        const LaidRing laid = layOut(ring.plan());
        ASSERT_GE(laid.section, 0);
        ASSERT_EQ(quint8(laid.image[laid.section + 4]) & 0xF0, 0x80) << "a sample record first";
        bool blankPage = false;
        for (qint32 page = bd::kIntervalStart; page <= bd::kIntervalLastPage; page += kPage)
            blankPage = blankPage || bd::IsBlankPage(laid.image, page);
        ASSERT_EQ(blankPage, !ring.full);

        useLocation(QStringLiteral("%1-once").arg(ring.name));
        const Read once = readAndStore(laid.image);
        ASSERT_TRUE(once.erases()) << once.failLine.toStdString();
        const Held sound = held();

        useLocation(QStringLiteral("%1-mended").arg(ring.name));
        for (const quint8 kind : {0x00, 0x40}) {
            SCOPED_TRACE(kind);
            QByteArray damaged = laid.image;
            damaged[laid.section + 4] = char(kind);
            const Read r = readAndStore(damaged);
            EXPECT_FALSE(r.failLine.isEmpty());
            EXPECT_GE(r.unstored, 1u);
            EXPECT_FALSE(r.erases());
            EXPECT_EQ(
                query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Names = ?"), {laid.names})
                    .toInt(0, "n"),
                0);
        }
        const Read mended = readAndStore(laid.image);
        EXPECT_TRUE(mended.erases()) << mended.failLine.toStdString();
        EXPECT_EQ(differenceOf(sound, held()), "");
    }
}

// The shapes the rule must leave stored: a log the power cut before its first sample with the next log
// after it (its header beginning the next page, as two headers never share one), a log with no sample,
// and a closed log whose data section begins a page. Stored whole, nothing named, and the memory erased
// after.
TEST_F(PageStartSectionTest, SoundShapesAroundAPageStartAreStoredWhole) {
    IntervalLog cut = logOf(1, 0, false);
    cut.sections.clear();
    IntervalLog empty = logOf(1, 0);
    empty.sections.clear();
    const auto nextHeaderBeginsAPage = [](const std::vector<IntervalPlacement>& at, size_t chosen) {
        return at[chosen + 1].header % kPage == 0 &&
               at[chosen].header / kPage != at[chosen + 1].header / kPage;
    };
    const auto asLaid = [](const std::vector<IntervalPlacement>&, size_t) { return true; };
    const struct {
        const char* name;
        RingPlan plan;
        Fits fits;
        int noSamples;  // the logs stored with no sample
    } shapes[] = {
        {"the power cut before the first sample, the next log's header beginning a page",
         {{logOf(0, 24), cut, logOf(2, 300)}, bd::kIntervalStart, 1},
         nextHeaderBeginsAPage,
         1},
        {"a log with no sample", {{logOf(0, 24), empty, logOf(2, 300)}, bd::kIntervalStart, 1}, asLaid, 1},
        {"a closed log whose section begins a page", twoClosedLogs(), sectionAtPageStart, 0},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const LaidRing laid = layOut(shape.plan, shape.fits);
        ASSERT_FALSE(laid.image.isEmpty());
        useLocation(shape.name);
        const Read r = readAndStore(laid.image);
        EXPECT_TRUE(r.erases()) << r.failLine.toStdString();
        EXPECT_EQ(rowCount("Log_Head"), int(shape.plan.logs.size()));
        EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS n FROM Log_Head WHERE Dcount = 0")).toInt(0, "n"),
                  shape.noSamples);
        EXPECT_EQ(int(trendFiles(modMain::DataFolder).size()), int(shape.plan.logs.size()) - shape.noSamples);
    }
}

}  // namespace
