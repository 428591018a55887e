// Interval trends and bar-hole measurements: the ring walk, the trend files, storing once and loading.

#include <QFile>

#include <cmath>
#include <random>

#include "TrendTestSupport.h"
#include "core/IntervalRing.h"
#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"
#include "core/modTrendFile.h"
#include "platform/OleDate.h"
#include "records/LogType.h"
#include "records/clsInterval.h"
#include "records/clsIntervals.h"

using namespace testimage;
using platform::makeDate;
using platform::OleDate;

namespace {

// The start of logWithEvents().
OleDate startA() {
    return makeDate(2015, 6, 23, 10, 5, 3);
}

TrailerGas trailerGas(int gas, quint16 avr, quint16 max, quint16 min, quint8 tagBase = 0x20) {
    TrailerGas t;
    t.tag = quint8(tagBase + gas);
    t.avr = avr;
    t.max = max;
    t.min = min;
    t.maxDate = RawDate::of(2015, 6, 23, 10, 7, 0);
    t.minDate = RawDate::of(2015, 6, 23, 10, 6, 0);
    return t;
}

// An interval trend with samples, a run and an event for all gases, gases 2 and 3 sampled after the
// event: every gas within one sample of the others, as the instrument samples them. (A record of a gas
// the header does not list is damage, and its log is not stored: StruckIntervalLogTest.)
IntervalLog logWithEvents() {
    IntervalLog log;
    log.header = LogHeader::withFourGases();
    log.header.serialNo = "IV1";
    log.header.interval = 60;
    log.header.date = RawDate::of(2015, 6, 23, 10, 5, 3);
    log.sections = {{IntervalRecord::sample(0, 0x0040, 3), IntervalRecord::sample(1, 209, 2),
                     IntervalRecord::event(15, 1200, 5), IntervalRecord::sample(2, 0, 2),
                     IntervalRecord::sample(3, 5, 2)}};
    IntervalTrailer trailer;
    trailer.gases = {trailerGas(0, 64, 64, 64), trailerGas(1, 209, 209, 209)};
    trailer.gases[1].minDateOver = true;
    trailer.last = RawDate::of(2015, 6, 23, 10, 8, 3);
    log.trailer = trailer;
    return log;
}

IntervalLog barHole(bool realValue) {
    IntervalLog log;
    log.header = LogHeader::withFourGases(0x42);
    log.header.serialNo = "BH1";
    log.header.interval = 1;
    log.header.date = RawDate::of(2015, 6, 24, 8, 0, 0);
    log.sections = {{IntervalRecord::sample(0, 12, 1), IntervalRecord::sample(1, 200, 1)}};
    IntervalTrailer trailer;
    trailer.gases = {realValue ? trailerGas(0, 12, 12, 12, 0x60)
                               : trailerGas(0, kWordNoData, kWordOver, kWordFailed, 0x60)};
    trailer.endTag = 0x66;
    trailer.last = RawDate::of(2015, 6, 24, 8, 0, 1);
    log.trailer = trailer;
    return log;
}

// A log of gas 0 alone: runs A, A, A, B, B, B.
IntervalLog runLog() {
    IntervalLog log;
    log.header = LogHeader::withFourGases();
    log.header.gases.resize(1);
    log.header.serialNo = "RUN";
    log.header.interval = 10;
    log.header.date = RawDate::of(2015, 7, 1, 0, 0, 0);
    log.sections = {{IntervalRecord::sample(0, 10, 3), IntervalRecord::sample(0, 20, 3)}};
    IntervalTrailer trailer;
    trailer.gases = {trailerGas(0, 15, 20, 10)};
    log.trailer = trailer;
    return log;
}

// A header followed straight by its trailer: no sample, so no trend file.
IntervalLog headerOnly() {
    IntervalLog log;
    log.header = LogHeader::withFourGases();
    log.header.serialNo = "EMPTY";
    log.header.date = RawDate::of(2015, 8, 1, 0, 0, 0);
    // A trailer needs one gas block: its first tag is what tells it from a data section.
    IntervalTrailer trailer;
    trailer.gases = {trailerGas(0, 1, 1, 1)};
    log.trailer = trailer;
    return log;
}

}  // namespace

class IntervalTrendTest : public TrendRecordsTest {
protected:
    bool import(clsIntervals& logs) {
        const bool ok = logs.ReadBinaryLog(imagePath);
        for (int i = 1; i <= logs.Count(); ++i) {
            logs.Item(i)->setInstrument(instrument);
            logs.Item(i)->Update();
        }
        return ok;
    }
    std::vector<IntervalPlacement> placeAll(MemoryImageBuilder& b) {
        return b.placeIntervalLogs({logWithEvents(), barHole(true), runLog(), barHole(false), headerOnly()});
    }
    qint32 headSeqNo(const char* serial) {
        return qint32(rows("SELECT SeqNo FROM Log_Head WHERE SerialNo=?", {QString::fromLatin1(serial)})
                          .toInt(0, "SeqNo"));
    }
};

TEST_F(IntervalTrendTest, ParsesHeadersSamplesEventsAndTrailers) {
    MemoryImageBuilder b;
    const auto placed = placeAll(b);
    ASSERT_TRUE(save(b));
    clsIntervals logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    ASSERT_EQ(logs.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(logs.Item(QString::number(placed[size_t(i)].header) + " L")) << i;

    const auto a = logs.Item(1);
    EXPECT_EQ(a->GasBaseInfo(records::kBaseNames).toString(), "iv23100503_IV1");
    EXPECT_EQ(a->GasBaseInfo(records::kBaseFolderID).toString(), "06/15");
    EXPECT_EQ(a->GasBaseInfo(records::kBaseSampling).toInt(), 0);
    EXPECT_EQ(records::toOleDate(a->GasBaseInfo(records::kBaseLast)), makeDate(2015, 6, 23, 10, 8, 3));
    EXPECT_EQ(a->GasListInfo(0, records::kGasAvr).toFloat(), 64.0f);
    EXPECT_EQ(a->GasListInfo(1, records::kGasMin).toFloat(), 20.9f);
    EXPECT_EQ(records::toOleDate(a->GasListInfo(1, records::kGasMinDate)), platform::kBadDate);
    EXPECT_EQ(records::toOleDate(a->GasListInfo(0, records::kGasMaxDate)), makeDate(2015, 6, 23, 10, 7, 0));

    // Status 5 on all gases, 1200 s taken modulo the interval: one row per named gas at its own sample
    // count, gases 2 and 3 (no samples yet) sharing the log's start.
    ASSERT_EQ(a->EventCount(), 3);
    EXPECT_EQ(a->EventDateTimes(0), platform::addSeconds(startA(), 180));
    EXPECT_EQ(a->GasEvent(0, 0).toFloat(), -107.0f);
    EXPECT_EQ(a->GasEvent(1, 0).toFloat(), -101.0f);
    EXPECT_EQ(a->EventDateTimes(1), platform::addSeconds(startA(), 120));
    EXPECT_EQ(a->GasEvent(1, 1).toFloat(), -107.0f);
    EXPECT_EQ(a->EventDateTimes(2), startA());
    EXPECT_EQ(a->GasEvent(2, 2).toFloat(), -107.0f);
    EXPECT_EQ(a->GasEvent(3, 2).toFloat(), -107.0f);
    EXPECT_EQ(a->GasEvent(4, 2).toFloat(), -101.0f);

    const QByteArray file = fileBytes(a->TrendFilePath());
    ASSERT_EQ(file.size(), 3 * 28);
    const float expected[3][5] = {{64, 20.9f, -100, 5, 0}, {64, 20.9f, -100, 5, 0}, {64, 0, 0, 0, 0}};
    for (int n = 1; n <= 3; ++n) {
        const StoredRecord r = storedRecord(file, n);
        EXPECT_EQ(r.date, platform::addSeconds(startA(), 60.0 * n)) << n;
        for (int g = 0; g < 5; ++g) EXPECT_EQ(r.values[g], expected[n - 1][g]) << n << g;
    }

    const auto bar = logs.Item(2);
    EXPECT_EQ(bar->GasBaseInfo(records::kBaseSampling).toInt(), 1);
    EXPECT_TRUE(bar->TrailerValueFound());
    EXPECT_FALSE(logs.Item(4)->TrailerValueFound());
    EXPECT_EQ(logs.Item(5)->TrendFilePath(), modMain::DataFolder + "/15/08/iv01000000_EMPTY.Dat");
    EXPECT_FALSE(QFile::exists(logs.Item(5)->TrendFilePath()));
}

TEST_F(IntervalTrendTest, StoresOnceAndLoadsBack) {
    MemoryImageBuilder b;
    placeAll(b);
    ASSERT_TRUE(save(b));
    {
        clsIntervals logs;
        ASSERT_TRUE(import(logs));
        EXPECT_EQ(logs.Item(1)->SeqNo(), 0);  // storing leaves the record's SeqNo
        EXPECT_EQ(logs.Item(1)->GasBaseInfo(records::kBaseDcount).toInt(), 6);
    }
    // The bar hole without a real summary value is not stored; the header-only log is, with Dcount 0.
    ASSERT_EQ(rowCount("Log_Head"), 4);
    ASSERT_EQ(rowCount("Interval_Event"), 3);
    {
        clsIntervals again;
        ASSERT_TRUE(import(again));
    }
    EXPECT_EQ(rowCount("Log_Head"), 4);
    EXPECT_EQ(rowCount("Interval_Event"), 3);

    const platform::RecordSet types = rows("SELECT SerialNo, Types, Dcount FROM Log_Head ORDER BY SeqNo");
    const QString serials[] = {"IV1", "BH1", "RUN", "EMPTY"};
    const int kinds[] = {records::kTypeInterval, records::kTypeBarHole, records::kTypeInterval,
                         records::kTypeInterval};
    const int counts[] = {6, 1, 6, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(types.toText(i, "SerialNo"), serials[i]);
        EXPECT_EQ(types.toInt(i, "Types"), kinds[i]);
        EXPECT_EQ(types.toInt(i, "Dcount"), counts[i]);
    }
    const platform::RecordSet events = rows("SELECT * FROM Interval_Event ORDER BY SeqNo");
    EXPECT_EQ(events.toInt(0, "RelNo"), headSeqNo("IV1"));
    EXPECT_EQ(events.toDate(0, "BaseDate"), startA());

    clsInterval a;
    a.ClearDatas();
    a.setSeqNo(headSeqNo("IV1"));
    a.setBaseDate(0);
    a.ReLoad();
    EXPECT_EQ(a.GasBaseInfo(records::kBaseNames).toString(), "iv23100503_IV1");
    EXPECT_EQ(records::toOleDate(a.GasBaseInfo(records::kBaseLast)), makeDate(2015, 6, 23, 10, 8, 3));
    EXPECT_EQ(a.GasBaseInfo(records::kBaseDcount).toInt(), 6);
    EXPECT_EQ(a.GasListInfo(1, records::kGasAvr).toFloat(), 20.9f);
    EXPECT_EQ(a.GasListInfo(0, records::kGasName).toString(), "CH4");
    ASSERT_EQ(a.DataCount(), 3);
    EXPECT_EQ(a.ValueCount(), 3);
    EXPECT_EQ(a.GasValue(0, 2).toFloat(), 64.0f);
    EXPECT_EQ(a.GasValue(1, 1).toFloat(), 20.9f);
    EXPECT_EQ(a.GasValue(2, 0).toFloat(), 0.0f);
    EXPECT_EQ(a.GasValue(2, 2).toFloat(), -101.0f);
    EXPECT_TRUE(records::isEmptyValue(a.GasValue(0, 3)));
    ASSERT_EQ(a.EventCount(), 3);
    EXPECT_EQ(a.GasEvent(0, 0).toFloat(), -107.0f);
    EXPECT_EQ(a.EventDateTimes(2), startA());

    // Samples and events in time order, a sample first within its second.
    a.setOrder(0);
    std::vector<qint32> order;
    for (qint32 o = a.getOrder(); o != 0; o = a.getOrder()) order.push_back(o);
    // The events keep their stored order, so they all follow the samples here.
    EXPECT_EQ(order, (std::vector<qint32>{1, 2, 3, -1, -2, -3}));
}

TEST_F(IntervalTrendTest, CondensedSelectionKeepsTheSteps) {
    MemoryImageBuilder b;
    placeAll(b);
    ASSERT_TRUE(save(b));
    clsIntervals logs;
    ASSERT_TRUE(import(logs));
    const OleDate start = makeDate(2015, 7, 1, 0, 0, 0);

    records::CondensedView = true;
    clsInterval run;
    run.setSeqNo(headSeqNo("RUN"));
    run.ReLoad();
    ASSERT_EQ(run.DataCount(), 5);
    const int fromRecord[] = {1, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(run.DateTimes(i), platform::addSeconds(start, 10.0 * fromRecord[i])) << i;
        EXPECT_EQ(run.GasValue(0, i).toFloat(), fromRecord[i] <= 3 ? 10.0f : 20.0f) << i;
        EXPECT_EQ(run.GasValue(1, i).toFloat(), -101.0f) << i;
    }

    records::CondensedView = false;
    run.ClearDatas();
    run.setSeqNo(headSeqNo("RUN"));
    run.ReLoad();
    EXPECT_EQ(run.DataCount(), 6);
}

TEST_F(IntervalTrendTest, ReloadOfAShortOrMissingTrendFile) {
    MemoryImageBuilder b;
    placeAll(b);
    ASSERT_TRUE(save(b));
    clsIntervals logs;
    ASSERT_TRUE(import(logs));
    const QString path = logs.Item(3)->TrendFilePath();
    ASSERT_TRUE(QFile(path).resize(28 * 2 + 10));
    clsInterval run;
    run.setSeqNo(headSeqNo("RUN"));
    run.ReLoad();
    EXPECT_EQ(run.DataCount(), 2);
    ASSERT_TRUE(QFile::remove(path));
    run.ClearDatas();
    run.setSeqNo(headSeqNo("RUN"));
    run.ReLoad();
    EXPECT_EQ(run.DataCount(), 0);
    EXPECT_EQ(run.GasBaseInfo(records::kBaseSerialNo).toString(), "RUN");

    // A stored FolderID that is no "mm/yy" names no file at all.
    {
        platform::Database db = platform::Database::open(modMain::DatabasePath);
        db.execute("UPDATE Log_Head SET FolderID='../..' WHERE SerialNo='IV1'");
    }
    clsInterval a;
    a.setSeqNo(headSeqNo("IV1"));
    a.ReLoad();
    EXPECT_EQ(a.TrendFilePath(), "");
    EXPECT_EQ(a.DataCount(), 0);
}

TEST_F(IntervalTrendTest, RawExportHoldsSamplesThenEvents) {
    MemoryImageBuilder b;
    placeAll(b);
    ASSERT_TRUE(save(b));
    clsIntervals logs;
    ASSERT_TRUE(import(logs));
    records::RawExport = true;
    clsInterval a;
    a.setSeqNo(headSeqNo("IV1"));
    a.ReLoad();
    const QList<QByteArray> lines = fileBytes(modMain::ProgramFolder + "/iv23100503_IV1.csv").split('\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "2015/06/23 10:06:03,64,20.9,0,5,-101\r");
    EXPECT_EQ(lines[3].left(20), "2015/06/23 10:08:03,");
    EXPECT_TRUE(lines[5].startsWith("2015/06/23 10:05:03,-----,-----,")) << lines[5].toStdString();
    EXPECT_EQ(lines[6], "");

    // A SeqNo without a head row, or no database file at all, loads nothing and reports nothing.
    clsInterval none;
    none.setSeqNo(999);
    EXPECT_NO_THROW(none.ReLoad());
    EXPECT_EQ(none.DataCount(), 0);
    const qint32 stored = headSeqNo("IV1");
    modMain::DatabasePath = root + "/missing.db";
    none.ClearDatas();
    none.setSeqNo(stored);
    EXPECT_NO_THROW(none.ReLoad());
    EXPECT_EQ(none.DataCount(), 0);
    EXPECT_FALSE(QFile::exists(modMain::ProgramFolder + "/.csv"));
}

TEST_F(IntervalTrendTest, DamagedImagesKeepTheLogsBeforeTheDamage) {
    struct Case {
        const char* name;
        void (*build)(MemoryImageBuilder&);
        qint64 fileSize;
        bool result;
        QStringList stored;
    };
    const Case cases[] = {
        {"header cut by the page end",
         [](MemoryImageBuilder& b) {
             b.placeIntervalLog(logWithEvents());
             IntervalLog second = runLog();
             second.header.logNo = 1;
             b.placeIntervalLog(second, 0x40100);
             // A header on a page of its own whose gas blocks run over the end of the page.
             LogHeader cut = LogHeader::withFourGases();
             cut.serialNo = "CUT";
             for (int i = 0; i < 4; ++i) cut.gases.push_back(GasBlock::oxygen());
             ASSERT_GT(cut.size(), 256);
             b.put(0x40200, cut.bytes().left(256));
         },
         -1,
         false,
         {"IV1", "RUN"}},
        {"gas out of range and garbage records",
         [](MemoryImageBuilder& b) {
             b.placeIntervalLog(logWithEvents());
             IntervalLog noisy = runLog();
             noisy.header.logNo = 1;
             std::mt19937 rng(11);
             std::vector<IntervalRecord> junk;
             for (int i = 0; i < 150; ++i) {
                 IntervalRecord r{quint8(rng()), quint8(rng()), quint8(rng() & 0x8F), quint8(rng())};
                 if (r.b0 == 0xEE || r.b0 == 0xFF) r.b0 = 1;  // keep the stream going to its trailer
                 junk.push_back(r);
             }
             // The byte at mark + 4 tells a section from a header or trailer: the first record is a sample.
             junk[0].b2 = 0x81;
             noisy.sections.push_back(junk);
             b.placeIntervalLog(noisy, 0x40100);
         },
         // The noisy log is damaged: it is not stored.
         -1,
         true,
         {"IV1"}},
        {"truncated inside a data section",
         [](MemoryImageBuilder& b) {
             b.placeIntervalLog(logWithEvents());
             IntervalLog longLog = runLog();
             longLog.sections = {std::vector<IntervalRecord>(200, IntervalRecord::sample(0, 10, 1))};
             b.placeIntervalLog(longLog, 0x40100);
         },
         // Past its end the file reads 00h, records to the walk: no page is blank, and nothing in
         // the ring tells which of the two logs (of one log number) is the newest. The first ends at
         // its trailer in its header's page whichever it is, and is stored; where the second ends
         // cannot be told: named and kept. (The import never hands an image this short to the walk.)
         0x40200 + 0x40,
         true,
         {"IV1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(modMain::DatabasePath);
        modMain::CreateLogDatabase(modMain::DatabasePath);
        MemoryImageBuilder b;
        c.build(b);
        ASSERT_TRUE(save(b, c.fileSize));
        clsIntervals logs;
        EXPECT_EQ(import(logs), c.result);
        QStringList stored;
        const platform::RecordSet heads = rows("SELECT SerialNo FROM Log_Head ORDER BY SeqNo");
        for (int i = 0; i < heads.rowCount(); ++i) stored << heads.toText(i, "SerialNo");
        EXPECT_EQ(stored, c.stored);
    }
}

TEST_F(IntervalTrendTest, RecordTablesAndEventMerging) {
    clsInterval r;
    EXPECT_EQ(r.GasBaseInfo(records::kBaseUserID).toString(), QString(16, '-'));
    EXPECT_EQ(records::toOleDate(r.GasBaseInfo(records::kBaseLast)), platform::kBadDate);
    EXPECT_TRUE(records::isNullValue(r.GasBaseInfo(18)));
    EXPECT_TRUE(records::isEmptyValue(r.GasListInfo(5, 0)));
    EXPECT_TRUE(records::isNullValue(r.GasListInfo(0, 16)));
    EXPECT_EQ(r.GasListInfo(0, records::kGasPoint).toInt(), -101);

    const OleDate t = makeDate(2015, 1, 1, 10, 0, 0);
    EXPECT_EQ(r.AddEvents(0, t, -104, t), 0);
    EXPECT_EQ(r.AddEvents(2, t, -103, t), 0);
    EXPECT_EQ(r.AddEvents(0, t, -105, t), 1);
    EXPECT_EQ(r.GasEvent(2, 1).toFloat(), -101.0f);
    EXPECT_THROW(r.GasEvent(6, 0), std::out_of_range);

    clsInterval full;
    for (int i = 0; i < clsInterval::kEventRows; ++i) full.AddEvents(0, t + i, -102, t);
    EXPECT_THROW(full.AddEvents(0, t + 5000, -102, t), std::out_of_range);
    EXPECT_EQ(full.EventCount(), clsInterval::kEventRows);

    clsInterval order;
    order.AddValue(0, t, 1);
    order.AddValue(0, platform::addSeconds(t, 10), 2);
    order.AddEvents(0, t, -104, t);
    order.setOrder(0);
    EXPECT_EQ(order.getOrder(), 1);
    EXPECT_EQ(order.getOrder(), -1);
    EXPECT_EQ(order.getOrder(), 2);
    EXPECT_EQ(order.getOrder(), 0);
    EXPECT_EQ(order.DateTimes(2), 0.0);
}

// One data record as the ring's decode reads it: its word, kind byte and run or status byte.
static bool take(clsInterval& log, const IntervalRecord& record, modTrendFile::TrendFileWriter& file) {
    const QByteArray b = record.bytes();
    return log.SetData(modBinaryDump::WordAt(b, 0), quint8(b[2]), quint8(b[3]), file);
}

// The log's header as the ring's decode lays it out: these gases, one sample a minute.
static void readHeader(clsInterval& log, const std::vector<GasBlock>& gases) {
    testimage::LogHeader raw;
    raw.gases = gases;
    raw.interval = 60;
    const QByteArray header = raw.bytes();
    log.SetHeader(header, 0, modBinaryDump::HeaderFieldsAt(header, 0));
}

TEST_F(IntervalTrendTest, DataRecordRules) {
    GasBlock fifth = GasBlock::carbonMonoxide();
    fifth.tag = 0x06;  // slot 4
    clsInterval r;
    readHeader(r, {GasBlock::oxygen(), fifth});
    modTrendFile::TrendFileWriter file;
    ASSERT_TRUE(file.open(root + "/rules.Dat"));
    struct Case {
        IntervalRecord record;
        bool taken;
        qint32 events;  // event rows after the record
    } cases[] = {
        {IntervalRecord::event(0, 5, 53), true, 1},   // -175 on unnamed gas 0 is kept while gas 4 is named
        {IntervalRecord::event(2, 5, 53), true, 1},   // other unnamed gases get no event
        {IntervalRecord::event(1, 5, 53), true, 1},   // same second, another gas: the same row
        {IntervalRecord::event(1, 5, 53), true, 2},   // same second, same gas: a new row
        {IntervalRecord::sample(7, 5, 1), false, 2},  // no such gas: skipped
        {IntervalRecord::sample(0, 5, 2), true, 2},   // gas 0 has no block: no data, no crash
    };
    for (const Case& c : cases) {
        EXPECT_EQ(take(r, c.record, file), c.taken);
        EXPECT_EQ(r.EventCount(), c.events);
    }
    ASSERT_TRUE(file.close());
    const QByteArray bytes = fileBytes(root + "/rules.Dat");
    ASSERT_EQ(bytes.size(), 2 * 28);
    EXPECT_EQ(storedRecord(bytes, 2).values[0], -101.0f);
    EXPECT_EQ(r.GasEvent(0, 0).toFloat(), -175.0f);
    EXPECT_EQ(r.GasEvent(1, 0).toFloat(), -175.0f);
    EXPECT_EQ(r.GasEvent(0, 1).toFloat(), -101.0f);
}

// An event's status byte is stored as the instrument's status table's code; a status outside the
// table, FFh (no data) among them, as no data (-101), never as a reading of 0.
TEST_F(IntervalTrendTest, EveryEventStatusIsStoredAsItsCode) {
    clsInterval r;
    readHeader(r, {GasBlock::oxygen()});  // gas slot 1
    modTrendFile::TrendFileWriter file;
    ASSERT_TRUE(file.open(root + "/statuses.Dat"));
    const struct {
        quint8 status;
        float code;
    } cases[] = {{0, -102},  {5, -107},  {6, -193},    {10, -197},  {11, -101}, {16, -130},
                 {23, -137}, {24, -101}, {32, -150},   {40, -158},  {48, -170}, {53, -175},
                 {58, -180}, {59, -101}, {0xFE, -101}, {0xFF, -101}};
    for (qint32 row = 0; row < qint32(std::size(cases)); ++row) {
        SCOPED_TRACE(int(cases[row].status));
        ASSERT_TRUE(take(r, IntervalRecord::event(1, quint16(row), cases[row].status), file));
        ASSERT_EQ(r.EventCount(), row + 1);
        EXPECT_EQ(r.GasEvent(1, row).toFloat(), cases[row].code);
    }
}

// The last second a stored date can hold; the next one has a five-digit year the date reader refuses.
TEST_F(IntervalTrendTest, SamplesAndEventsPastTheCalendarMakeTheLogDamaged) {
    const OleDate lastSecond = makeDate(9999, 12, 31, 23, 59, 59);
    struct Case {
        const char* name;
        OleDate start;
        IntervalRecord record;
        bool damaged;
    } cases[] = {
        {"run ending on the last second", lastSecond - 3.0 / 86400, IntervalRecord::sample(0, 5, 3), false},
        {"run ending one second later", lastSecond - 2.0 / 86400, IntervalRecord::sample(0, 5, 3), true},
        {"event on the last second", lastSecond - 7.0 / 86400, IntervalRecord::event(0, 7, 5), false},
        {"event one second later", lastSecond - 7.0 / 86400, IntervalRecord::event(0, 8, 5), true},
        {"run of nothing at the edge", lastSecond, IntervalRecord::sample(0, 5, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsInterval r;
        r.setGasBaseInfo(records::kBaseDates, records::dateValue(c.start));
        r.setGasBaseInfo(records::kBaseInterval, 1);
        r.setGasListInfo(0, records::kGasName, "O2");
        modTrendFile::TrendFileWriter file;
        ASSERT_TRUE(file.open(root + "/edge.Dat"));
        if (c.damaged)
            EXPECT_THROW(take(r, c.record, file), records::DamagedLogError);
        else
            EXPECT_TRUE(take(r, c.record, file));
        file.close();
        QFile::remove(root + "/edge.Dat");
    }
}

// A damaged log in the ring: a wild interval from a late start date, with runs long enough to carry
// its samples past the year 9999.
TEST_F(IntervalTrendTest, ALogRunningPastTheCalendarIsNotStoredAndTheLogsBeforeItAre) {
    IntervalLog damaged;
    damaged.header = LogHeader::withFourGases();
    damaged.header.gases.resize(1);  // gas 0 alone, as its records sample
    damaged.header.serialNo = "WILD";
    damaged.header.interval = 65535;
    damaged.header.date = RawDate::of(2099, 12, 31, 23, 3, 50);
    damaged.header.logNo = 1;
    // 14,918 runs of 255 samples of 65,535 s reach past 9999-12-31; an event follows them.
    std::vector<IntervalRecord> records(14920, IntervalRecord::sample(0, 100, 255));
    records.push_back(IntervalRecord::event(0, 5, 5));
    damaged.sections = {records};
    MemoryImageBuilder b;
    b.placeIntervalLogs({logWithEvents(), damaged});
    ASSERT_TRUE(save(b));

    clsIntervals logs;
    EXPECT_FALSE(import(logs));
    ASSERT_EQ(logs.Count(), 2);
    const auto wild = logs.Item(2);
    EXPECT_TRUE(wild->Error());
    EXPECT_EQ(wild->Header().Names, "iv31230350_WILD");
    EXPECT_FALSE(QFile::exists(wild->TrendFilePath())) << "a damaged log leaves no trend file behind";
    // Listed as not stored, with its header's place.
    ASSERT_EQ(logs.Unstored().size(), 1u);
    const records::UnstoredLog& unstored = logs.Unstored().front();
    EXPECT_EQ(unstored.kind, records::kTypeInterval);
    EXPECT_EQ(unstored.serialNo, "WILD");
    EXPECT_EQ(unstored.start, makeDate(2099, 12, 31, 23, 3, 50));
    EXPECT_EQ(unstored.why, records::UnstoredWhy::Damaged);
    EXPECT_EQ(QStringLiteral("%1 L").arg(unstored.place / 0x100 * 0x100), logs.begin()[1].first);
    EXPECT_EQ(logs.FailLine().toStdString(),
              "Interval Trend log iv31230350_WILD damaged, not stored: interval trend sample "
              "dated past 9999-12-31");

    const platform::RecordSet head = rows("SELECT SerialNo FROM Log_Head");
    ASSERT_EQ(head.rowCount(), 1);
    EXPECT_EQ(head.toText(0, "SerialNo"), "IV1");
    // Every date stored reads back through the program's own reader.
    for (const char* sql :
         {"SELECT Dates AS d FROM Log_Head", "SELECT Last AS d FROM Log_Head",
          "SELECT Datetimes AS d FROM Interval_Event", "SELECT BaseDate AS d FROM Interval_Event"}) {
        const platform::RecordSet dates = rows(sql);
        for (int i = 0; i < dates.rowCount(); ++i) {
            OleDate read = 0;
            EXPECT_TRUE(platform::fromSqlText(dates.toText(i, "d"), &read))
                << dates.toText(i, "d").toStdString();
        }
    }
}

// The oldest header of a wrapped ring can lie inside its page, so the walk's first read starts there and
// its last bytes belong to the next page. Those bytes must be read once, with that page.
TEST_F(IntervalTrendTest, AWalkStartingInsideAPageReadsTheNextPageOnce) {
    // A wrapped ring: page 40000h in use, 40100h blank, the oldest header at 40200h + offset.
    // The page before the header begins with the end of the log the instrument wrote over: its
    // two-gas trailer, 49 bytes, whole units from the page's start as the instrument lays them.
    auto wrappedRing = [](MemoryImageBuilder& b) {
        b.put(0x40000, QByteArray::fromHex("00008001"));
        IntervalTrailer overwritten;
        overwritten.gases = {trailerGas(0, 1, 2, 0), trailerGas(1, 1, 2, 0)};
        overwritten.last = RawDate::of(2015, 6, 30, 23, 0, 0);
        const QByteArray tail = overwritten.bytes();
        b.put(0x40200, tail);
        return 0x40200 + qint32(tail.size());
    };
    // Value n in record n, of each listed gas in turn.
    auto numbered = [](int count, int gases) {
        std::vector<IntervalRecord> records;
        for (int n = 1; n <= count; ++n)
            records.push_back(IntervalRecord::sample((n - 1) % gases, quint16(n), 1));
        return records;
    };
    struct Case {
        const char* name;
        int gases;     // of the first log's header: 26 bytes a gas
        int samples;   // of the first log, value n in record n, its gases in turn
        bool nextLog;  // a second log on the page after the first log's trailer
    };
    // The header at offset 49. 4 gases, a 185-byte header: 5 records fill the page to its last byte,
    // the rest run on at the next page's start. 3 gases with 4 records: the 30-byte trailer ends on
    // the page's last byte and the next log's header begins the next page.
    const Case cases[] = {{"records filling the page", 4, 20, false},
                          {"trailer ending the page", 3, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(modMain::DatabasePath);
        modMain::CreateLogDatabase(modMain::DatabasePath);
        MemoryImageBuilder b;
        IntervalLog first = runLog();
        first.startOnNewPage = false;
        first.header.serialNo = "MID" + QByteArray::number(c.gases);
        first.header.gases = LogHeader::withFourGases().gases;
        first.header.gases.resize(size_t(c.gases));
        first.sections = {numbered(c.samples, c.gases)};
        first.trailer->gases = {trailerGas(0, 1, quint16(c.samples), 1)};  // its readings 1 to n
        const IntervalPlacement placed = b.placeIntervalLog(first, wrappedRing(b));
        if (c.nextLog) {
            ASSERT_EQ(placed.next, 0x40300);
            IntervalLog second = logWithEvents();
            second.header.logNo = 1;
            b.placeIntervalLog(second, placed.next);
        } else {
            ASSERT_EQ(placed.sections.size(), 1u);
        }
        ASSERT_TRUE(save(b));
        ASSERT_EQ(modBinaryDump::FindIntervalTrendRange(imagePath).start, placed.header);

        clsIntervals logs;
        EXPECT_TRUE(import(logs));
        ASSERT_EQ(logs.Count(), c.nextLog ? 2 : 1);
        const QByteArray file = fileBytes(logs.Item(1)->TrendFilePath());
        EXPECT_EQ(file.size(), (c.samples + c.gases - 1) / c.gases * 28);
        for (int n = 1; n <= c.samples; ++n) {
            const int gas = (n - 1) % c.gases;
            EXPECT_FLOAT_EQ(storedRecord(file, (n - 1) / c.gases + 1).values[gas],
                            float(n / std::pow(10.0, first.header.gases[size_t(gas)].point)))
                << n;
        }
        EXPECT_EQ(rowCount("Log_Head"), c.nextLog ? 2 : 1);
        if (c.nextLog) {
            EXPECT_EQ(headSeqNo("IV1"), 2);
        }
    }
}
