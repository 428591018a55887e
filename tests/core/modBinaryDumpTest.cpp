// Memory-image readers and ring finders on small built images.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/IntervalRing.h"
#include "core/modBinaryDump.h"
#include "platform/OleDate.h"
#include "platform/UiLanguage.h"
#include "tests/support/image/MemoryImageBuilder.h"

namespace dump = modBinaryDump;
using testimage::MemoryImageBuilder;

namespace {

QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

}  // namespace

// ---- Dates ----

struct DateCase {
    const char* what;
    std::initializer_list<int> bytes;
    platform::OleDate expected;
};

TEST(BytesToDate, ValidAndInvalidDates) {
    const DateCase cases[] = {
        {"plain date", {0x0F, 0x06, 0x17, 0x0A, 0x05, 0x03}, platform::makeDate(2015, 6, 23, 10, 5, 3)},
        {"erased memory", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, platform::kBadDate},
        {"month 0", {0x0E, 0x00, 0x07, 0x09, 0x05, 0x09}, platform::kBadDate},
        {"month 13", {0x0E, 0x0D, 0x07, 0x09, 0x05, 0x09}, platform::kBadDate},
        {"29 February of a common year", {0x0F, 0x02, 0x1D, 0, 0, 0}, platform::kBadDate},
        {"29 February of a leap year", {0x10, 0x02, 0x1D, 0, 0, 0}, platform::makeDate(2016, 2, 29)},
        {"hour 24", {0x0F, 0x06, 0x17, 0x18, 0x00, 0x00}, platform::kBadDate},
        {"second 60", {0x0F, 0x06, 0x17, 0x00, 0x00, 0x3C}, platform::kBadDate},
        {"year byte 115 is no year", {115, 1, 9, 9, 30, 15}, platform::kBadDate},
        {"year byte 100 is no year", {100, 1, 1, 0, 0, 0}, platform::kBadDate},
        {"year byte FFh of an otherwise valid date",
         {0xFF, 0x06, 0x17, 0x0A, 0x05, 0x03},
         platform::kBadDate},
        {"year 2099", {99, 12, 31, 23, 59, 59}, platform::makeDate(2099, 12, 31, 23, 59, 59)},
        {"year 2000", {0x00, 0x01, 0x01, 0x00, 0x00, 0x00}, platform::makeDate(2000, 1, 1)},
    };
    for (const DateCase& c : cases) {
        const QByteArray bytes = QByteArray("xx") + bytesOf(c.bytes);
        EXPECT_EQ(dump::BytesToDate(bytes, 2), c.expected) << c.what;
    }
    EXPECT_EQ(platform::kBadDate, platform::makeDate(1900, 1, 1));
}

TEST(BytesToDate, ReadPastTheEndIsACleanFailure) {
    const QByteArray bytes = bytesOf({0x0F, 0x06, 0x17, 0x0A, 0x05, 0x03});
    EXPECT_NO_THROW(dump::BytesToDate(bytes, 0));
    EXPECT_THROW(dump::BytesToDate(bytes, 1), dump::DumpRangeError);
    EXPECT_THROW(dump::BytesToDate(bytes, -1), dump::DumpRangeError);
    EXPECT_THROW(dump::BytesToDate(QByteArray(), 0), dump::DumpRangeError);
}

// ---- Words and value words ----

TEST(RawSpecialCode, MarkerPairs) {
    struct Case {
        quint8 high, low;
        int code;
    };
    const Case cases[] = {{0xDD, 0xDD, -121}, {0xFE, 0xFE, -118}, {0xFF, 0xFF, -101}, {0xDD, 0xFE, 0},
                          {0xFE, 0xFF, 0},    {0xFF, 0xFE, 0},    {0x00, 0x00, 0},    {0xEE, 0xEE, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(dump::RawSpecialCode(c.high, c.low), c.code) << int(c.high) << " " << int(c.low);
        EXPECT_EQ(dump::RawSpecialCode(quint16(c.high << 8 | c.low)), c.code);
    }
}

TEST(ValueWord, MarkersScaledWordsAndUnfittedGas) {
    struct Case {
        quint16 word;
        int point;
        float value;
    };
    const Case cases[] = {
        {0xDDDD, 1, -121.0f},    {0xFEFE, 3, -118.0f}, {0xFFFF, 0, -101.0f},  {0x0123, 1, 29.1f},
        {0x00D1, 1, 20.9f},      {0x00D1, 0, 209.0f},  {0xDDFE, 0, 56830.0f}, {0x0000, 2, 0.0f},
        {0x1234, -101, -101.0f},  // a gas without a gas block reads as no data
        {0x0000, -101, -101.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(dump::DecodeValueWord(c.word, c.point), c.value) << c.word;

    const QByteArray bytes = bytesOf({0x01, 0x23});
    EXPECT_EQ(dump::WordAt(bytes, 0), 0x0123);  // high byte first
    EXPECT_FLOAT_EQ(dump::ValueWordAt(bytes, 0, 1), 29.1f);
    EXPECT_THROW(dump::WordAt(bytes, 1), dump::DumpRangeError);
    EXPECT_THROW(dump::ByteAt(bytes, 2), dump::DumpRangeError);
    EXPECT_THROW(dump::ValueWordAt(bytes, 1, 0), dump::DumpRangeError);
}

// ---- Texts ----

TEST(BytesToText, ZeroBytesReadAsBlanksAndNothingIsTrimmed) {
    EXPECT_EQ(dump::BytesToText(bytesOf({0x41, 0x42, 0x00, 0x43}), 0, 4), QStringLiteral("AB C"));
    EXPECT_EQ(dump::BytesToText(bytesOf({0x00, 0x41, 0x00}), 0, 3), QStringLiteral(" A "));
    EXPECT_EQ(dump::BytesToText(bytesOf({0x41, 0x42}), 1, 0), QString());
    EXPECT_THROW(dump::BytesToText(bytesOf({0x41, 0x42}), 1, 2), dump::DumpRangeError);
}

TEST(BytesToText, DecodesInTheCodePageOfTheInterfaceLanguage) {
    const QByteArray katakanaTe = bytesOf({0x83, 0x65});  // CP932; two Latin-1 letters in CP1252
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    EXPECT_EQ(dump::BytesToText(katakanaTe, 0, 2), QString::fromUtf8("\xE3\x83\x86"));
    platform::setUiLanguage(platform::UiLanguage::English);
    EXPECT_EQ(dump::BytesToText(bytesOf({0xE9}), 0, 1), QString::fromUtf8("\xC3\xA9"));
    platform::setUiLanguage(platform::UiLanguage::System);
}

// ---- Gas blocks ----

TEST(ReadGasBlock, DecodesEveryField) {
    testimage::GasBlock block = testimage::GasBlock::oxygen();  // tag 03h, point 1, vol%
    block.name = "O2";
    block.full = 250;
    block.warning = 195;
    block.alarm = testimage::kWordOver;
    block.stel = testimage::kWordFailed;
    block.twa = testimage::kWordNoData;
    block.ratio = 0xFFFF;
    const dump::GasBlock g = dump::ReadGasBlock(QByteArray("..") + block.bytes(), 2);
    EXPECT_EQ(g.tag, 0x03);
    EXPECT_EQ(g.slot, 1);
    EXPECT_EQ(g.name, QStringLiteral("O2"));
    EXPECT_FLOAT_EQ(g.full, 25.0f);
    EXPECT_FLOAT_EQ(g.desit, 0.1f);
    EXPECT_EQ(g.point, 1);
    EXPECT_EQ(g.unit, QStringLiteral("vol%"));
    EXPECT_FLOAT_EQ(g.warning, 19.5f);
    EXPECT_FLOAT_EQ(g.alarm, -121.0f);
    EXPECT_FLOAT_EQ(g.stel, -118.0f);
    EXPECT_FLOAT_EQ(g.twa, -101.0f);
    EXPECT_FLOAT_EQ(g.ratio, 127870.0f);  // (50000 + 100 x 2FFFh) / 10
}

TEST(ReadGasBlock, RatioFullScaleAndUnitRules) {
    testimage::GasBlock block = testimage::GasBlock::combustible();
    block.point = 0;
    struct Case {
        quint16 ratio;
        float expected;
    };
    for (const Case& c :
         {Case{0xD000, 53248.0f}, Case{0xD001, 50100.0f}, Case{0xDDDD, -121.0f}, Case{0x0010, 16.0f}}) {
        block.ratio = c.ratio;
        EXPECT_FLOAT_EQ(dump::ReadGasBlock(block.bytes(), 0).ratio, c.expected) << c.ratio;
    }
    // Full scale and display step know no markers.
    block.full = 0xDDDD;
    block.desit = 0xFEFE;
    block.point = 2;
    const dump::GasBlock g = dump::ReadGasBlock(block.bytes(), 0);
    EXPECT_FLOAT_EQ(g.full, 567.97f);
    EXPECT_FLOAT_EQ(g.desit, 652.78f);

    const char* units[] = {"vol%", "%LEL", "ppm", "ppb", " ", " "};
    for (int unit = 0; unit < 6; ++unit) {
        block.unit = unit == 5 ? 15 : unit;
        EXPECT_EQ(dump::ReadGasBlock(block.bytes(), 0).unit, QString::fromLatin1(units[unit]));
    }
    EXPECT_THROW(dump::ReadGasBlock(block.bytes(), 1), dump::DumpRangeError);
}

TEST(GasTags, SlotsSamplingAndEndTags) {
    EXPECT_EQ(dump::GasSlotOfTag(0x02), 0);
    EXPECT_EQ(dump::GasSlotOfTag(0x07), 5);
    EXPECT_EQ(dump::GasSlotOfTag(0x24), 2);
    EXPECT_EQ(dump::GasSlotOfTag(0x45), 3);
    EXPECT_EQ(dump::GasSlotOfTag(0x33), -1);
    EXPECT_EQ(dump::GasSlotOfTag(0x33, true), 1);
    for (int tag : {0x00, 0x01, 0x08, 0x09, 0x28, 0x48, 0x49, 0x12, 0xFF})
        EXPECT_EQ(dump::GasSlotOfTag(tag, true), -1);
    EXPECT_EQ(dump::SamplingOfTag(0x03), 0);
    EXPECT_EQ(dump::SamplingOfTag(0x43), 1);
    EXPECT_EQ(dump::SamplingOfTag(0x23), -1);
    for (int tag : {0x08, 0x28, 0x48}) EXPECT_TRUE(dump::EndTagHasRanges(tag));
    for (int tag : {0x09, 0x29, 0x49, 0x00}) EXPECT_FALSE(dump::EndTagHasRanges(tag));
}

// ---- The container ----

TEST(ReadDumpBytes, BytesPastTheEndReadAsZero) {
    const QByteArray image = bytesOf({1, 2, 3});
    EXPECT_EQ(dump::ReadDumpBytes(image, 1, 4), bytesOf({2, 3, 0, 0}));
    EXPECT_EQ(dump::ReadDumpBytes(image, 10, 2), bytesOf({0, 0}));

    QTemporaryDir dir;
    QFile file(dir.filePath("short.DAT"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(image);
    EXPECT_EQ(dump::ReadDumpBytes(file, 2, 3), bytesOf({3, 0, 0}));
    EXPECT_EQ(dump::ReadDumpBytes(file, 600000, 2), bytesOf({0, 0}));
}

TEST(LoadDump, ReadsTheWholeFileAndNothingOfAMissingOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ZD4410.DAT");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4, char(0xFF)) + QByteArray(6, 'x'));
    file.close();
    QByteArray image;
    ASSERT_TRUE(dump::LoadDump(path, &image));
    EXPECT_EQ(image, QByteArray(4, char(0xFF)) + QByteArray(6, 'x'));

    EXPECT_FALSE(dump::LoadDump(dir.filePath("missing.DAT"), &image));
}

// ---- FindRecordEnd ----

TEST(FindRecordEnd, FindsOnlyHeaderMarks) {
    struct Case {
        const char* what;
        QByteArray bytes;
        qint32 from, to;
        qint32 expected;
    };
    const Case cases[] = {
        {"header kind 00h", bytesOf({1, 0xEE, 0xEE, 0, 0, 0x00}), 0, 5, 1},
        {"header kind 40h", bytesOf({0xEE, 0xEE, 0, 0, 0x40}), 0, 4, 0},
        {"another kind is passed over", bytesOf({0xEE, 0xEE, 0, 0, 0x21, 0xEE, 0xEE, 0, 0, 0x40}), 0, 9, 5},
        {"kind byte beyond to still counts", bytesOf({0xEE, 0xEE, 0, 0, 0x00}), 0, 1, 0},
        {"EEh at the end of the range", bytesOf({0, 0xEE, 0xEE, 0, 0, 0x00}), 0, 1, -1},
        {"mark before from", bytesOf({0xEE, 0xEE, 0, 0, 0x00}), 1, 4, -1},
        {"a third EEh starts a new pair", bytesOf({0xEE, 0xEE, 0xEE, 0xEE, 0x55, 0, 0x00}), 0, 6, 2},
        {"kind byte beyond the image", bytesOf({0, 0xEE, 0xEE, 0}), 0, 3, -1},
        {"no mark", bytesOf({0xEE, 0, 0xEE, 0, 0}), 0, 4, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(dump::FindRecordEnd(c.bytes, c.from, c.to), c.expected) << c.what;
}

// ---- Ring finders ----

namespace {

// Marks an interval page used without a header (first bytes 00h).
void useIntervalPage(MemoryImageBuilder& b, int page) {
    b.fill(dump::kIntervalStart + page * 256, 4, 0x00);
}

// A log numbered logNo: the logs of a ring count on by one from the oldest to the newest.
void intervalHeaderAt(MemoryImageBuilder& b, int page, quint16 logNo = 0) {
    testimage::IntervalLog log;
    log.header = testimage::LogHeader::withFourGases();
    log.header.logNo = logNo;
    b.placeIntervalLog(log, dump::kIntervalStart + page * 256);
}

void alarmLogAt(MemoryImageBuilder& b, int block) {
    testimage::AlarmTrendLog log;
    log.header = testimage::LogHeader::withFourGases();
    log.header.logNo = static_cast<quint16>(block);
    log.samples.resize(4);
    b.placeAlarmTrend(block, log);
}

}  // namespace

TEST(FindIntervalTrendRange, TheRingsSituations) {
    using dump::RingRange;
    struct Case {
        const char* what;
        std::function<void(MemoryImageBuilder&)> build;
        RingRange expected;
    };
    const Case cases[] = {
        {"blank ring", [](MemoryImageBuilder&) {}, RingRange{0x40000, 0x40000, 0}},
        {"no blank page",
         [](MemoryImageBuilder& b) {
             for (int p = 0; p < 256; ++p) useIntervalPage(b, p);
         },
         RingRange{0x40000, 0x4FE00, 1}},
        {"linear, logs in pages 0 to 2",
         [](MemoryImageBuilder& b) {
             intervalHeaderAt(b, 0, 0);
             useIntervalPage(b, 1);
             intervalHeaderAt(b, 2, 1);
         },
         RingRange{0x40000, 0x40200, 1}},
        {"linear, page 0 holds no header",
         [](MemoryImageBuilder& b) {
             useIntervalPage(b, 0);
             intervalHeaderAt(b, 1);
         },
         RingRange{0x40000, 0x40100, 1}},
        {"first page blank, logs fill the rest",
         [](MemoryImageBuilder& b) {
             for (int p = 1; p < 256; ++p) useIntervalPage(b, p);
             intervalHeaderAt(b, 3);
         },
         RingRange{0x40300, 0x4FE00, 2}},
        {"wrapped around a blank page 5",
         [](MemoryImageBuilder& b) {
             for (int p = 0; p < 256; ++p)
                 if (p != 5) useIntervalPage(b, p);
             intervalHeaderAt(b, 0, 1);
             intervalHeaderAt(b, 9, 0);
         },
         RingRange{0x40900, 0x40400, 3}},
        {"only the last page blank",
         [](MemoryImageBuilder& b) {
             for (int p = 0; p < 255; ++p) useIntervalPage(b, p);
             intervalHeaderAt(b, 7);
         },
         RingRange{0x40000, 0x4FE00, 1}},
        {"first page blank, the pages in use without a whole header: read to be named",
         [](MemoryImageBuilder& b) {
             useIntervalPage(b, 7);
             useIntervalPage(b, 8);
         },
         RingRange{0x40700, 0x4FE00, 2}},
        {"no blank page, headers in pages 3 and 9: from the one after the newest round to it; the "
         "newest stopped where its page's rest had room for the record that begins page 10",
         [](MemoryImageBuilder& b) {
             // Every page full of records, as the instrument leaves a page it moved on from.
             b.fill(dump::kIntervalStart, 0x10000, 0x00);
             intervalHeaderAt(b, 3);
             intervalHeaderAt(b, 9);
             b.putByte(dump::kIntervalStart + 9 * 256 + 3, 0x01);  // log number 1: the newer
             const int headerEnd = testimage::LogHeader::withFourGases().size();
             b.fill(dump::kIntervalStart + 9 * 256 + headerEnd + 8, 256 - headerEnd - 8, 0xFF);
         },
         RingRange{0x40300, 0x40200, 3, 0x40900, dump::NewestEnd::Stopped, 0x40A00}},
        {"only the last page blank, no header at all: read from the start to be named",
         [](MemoryImageBuilder& b) {
             for (int p = 0; p < 255; ++p) useIntervalPage(b, p);
         },
         RingRange{0x40000, 0x4FE00, 1}},
    };
    for (const Case& c : cases) {
        MemoryImageBuilder b;
        c.build(b);
        EXPECT_EQ(dump::FindIntervalTrendRange(b.image()), c.expected) << c.what;
    }
}

TEST(FindAlarmTrendRange, TheRingsSituations) {
    using dump::RingRange;
    struct Case {
        const char* what;
        std::vector<int> logBlocks;
        RingRange expected;
    };
    const Case cases[] = {
        {"blank ring", {}, RingRange{0x10000, 0x10000, 0}},
        {"three logs in blocks 0 to 2", {0, 1, 2}, RingRange{0x10000, 0x16000, 1}},
        {"wrapped, block 4 empty", {5, 6, 7, 8, 9, 0, 1, 2, 3}, RingRange{0x1F000, 0x19000, 3}},
        {"wrapped, block 0 empty", {1, 2, 3, 4, 5, 6, 7, 8, 9}, RingRange{0x13000, 0x2B000, 2}},
        {"only the last block empty", {0, 1, 2, 3, 4, 5, 6, 7, 8}, RingRange{0x10000, 0x28000, 1}},
        {"full ring: every block from the first header",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         RingRange{0x10000, 0x2B000, 1}},
    };
    for (const Case& c : cases) {
        MemoryImageBuilder b;
        for (int block : c.logBlocks) alarmLogAt(b, block);
        EXPECT_EQ(dump::FindAlarmTrendRange(b.image()), c.expected) << c.what;
    }
}

// A first block in use without a header (damaged: 00h throughout, or its mark gone) does not hide
// the logs behind it: the walk starts at the next block that begins with a header.
TEST(FindAlarmTrendRange, ADamagedFirstBlockDoesNotHideTheLogsBehindIt) {
    using dump::RingRange;
    MemoryImageBuilder b;
    for (int block : {0, 1, 2}) alarmLogAt(b, block);
    b.fill(0x10000, 0x3000, 0x00);
    EXPECT_EQ(dump::FindAlarmTrendRange(b.image()), (RingRange{0x13000, 0x16000, 1}));
    b.fill(0x13000, 4, 0x00);
    EXPECT_EQ(dump::FindAlarmTrendRange(b.image()), (RingRange{0x16000, 0x16000, 1}));
    b.fill(0x16000, 4, 0x00);
    EXPECT_EQ(dump::FindAlarmTrendRange(b.image()), (RingRange{-1, 0x16000, 1}));
}

// A header is a ring block that begins with the record mark whatever its kind byte (damaged, it is
// named by the walk): the span starts at it in every situation, not at the next header.
TEST(FindAlarmTrendRange, AHeaderOfAnUnknownKindStillStartsTheSpan) {
    using dump::RingRange;
    struct Case {
        const char* what;
        std::vector<int> logBlocks;
        int damaged;  // the block whose kind byte reads 11h
        RingRange expected;
    };
    const Case cases[] = {
        {"linear, the first block", {0, 1, 2}, 0, RingRange{0x10000, 0x16000, 1}},
        {"wrapped, the oldest after the blank block 4",
         {5, 6, 7, 8, 9, 0, 1, 2, 3},
         5,
         RingRange{0x1F000, 0x19000, 3}},
        {"wrapped, block 0 empty", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, RingRange{0x13000, 0x2B000, 2}},
        {"only the last block empty", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0, RingRange{0x10000, 0x28000, 1}},
        {"full ring", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, RingRange{0x10000, 0x2B000, 1}},
    };
    for (const Case& c : cases) {
        MemoryImageBuilder b;
        for (int block : c.logBlocks) alarmLogAt(b, block);
        b.putByte(MemoryImageBuilder::alarmBlockAddress(c.damaged) + dump::kHeaderKindOffset, 0x11);
        EXPECT_EQ(dump::FindAlarmTrendRange(b.image()), c.expected) << c.what;
    }
}

TEST(FindAlarmTrendRange, AFullRingWithoutHeadersAndAMissingFileReadNothing) {
    const QByteArray zeros(dump::kImageSize, '\0');
    EXPECT_EQ(dump::FindAlarmTrendRange(zeros).start, -1);
    QTemporaryDir dir;
    EXPECT_EQ(dump::FindAlarmTrendRange(dir.filePath("missing.DAT")).start, -1);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.DAT")));  // a finder never creates the image
}

TEST(RingFinders, ReadTheImageFile) {
    MemoryImageBuilder b;
    alarmLogAt(b, 0);
    intervalHeaderAt(b, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("ZD4410.DAT");
    ASSERT_TRUE(b.saveTo(path));
    EXPECT_EQ(dump::FindAlarmTrendRange(path), (dump::RingRange{0x10000, 0x10000, 1}));
    EXPECT_EQ(dump::FindIntervalTrendRange(path), (dump::RingRange{0x40000, 0x40000, 1}));
    // A truncated image: the missing interval ring reads as 00h, no page is blank.
    ASSERT_TRUE(b.saveTo(path, 0x40000));
    EXPECT_EQ(dump::FindIntervalTrendRange(path), (dump::RingRange{0x40000, 0x4FE00, 1}));
}

// ---- NextDumpPage ----

TEST(NextDumpPage, StepsWrapsAndStops) {
    MemoryImageBuilder b;
    for (int p = 0; p < 256; ++p) b.fill(dump::kIntervalStart + p * 256, 2, 0x00);
    b.putByte(0x40100 + 7, 0x5A);
    QByteArray bytes;
    int idx = 9, blank = 2;

    int mode = 1;
    qint32 pos = 0x40000;
    EXPECT_TRUE(dump::NextDumpPage(b.image(), mode, 0x40000, pos, idx, 256, bytes, blank));
    EXPECT_EQ(pos, 0x40100);
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(blank, 0);
    ASSERT_EQ(bytes.size(), 256);
    EXPECT_EQ(quint8(bytes[7]), 0x5A);
    // Past end: the walk ends and pos stays.
    EXPECT_FALSE(dump::NextDumpPage(b.image(), mode, 0x40000, pos, idx, 256, bytes, blank));
    EXPECT_EQ(pos, 0x40100);

    mode = 3;
    pos = 0x4FE00;
    EXPECT_TRUE(dump::NextDumpPage(b.image(), mode, 0x40000, pos, idx, 256, bytes, blank));
    EXPECT_EQ(pos, 0x4FF00);
    EXPECT_EQ(mode, 3);
    EXPECT_TRUE(dump::NextDumpPage(b.image(), mode, 0x40000, pos, idx, 256, bytes, blank));
    EXPECT_EQ(pos, 0x40000);
    EXPECT_EQ(mode, -1);  // linear from here on
}

TEST(NextDumpPage, EndsAtTheThirdBlankPageInARow) {
    MemoryImageBuilder b;  // blank throughout
    b.fill(0x40300, 2, 0x00);
    QByteArray bytes;
    int mode = 1, idx = 0, blank = 0;
    qint32 pos = 0x40000;
    EXPECT_TRUE(dump::NextDumpPage(b.image(), mode, 0x4FE00, pos, idx, 256, bytes, blank));
    EXPECT_TRUE(dump::NextDumpPage(b.image(), mode, 0x4FE00, pos, idx, 256, bytes, blank));
    EXPECT_EQ(blank, 2);
    EXPECT_TRUE(dump::NextDumpPage(b.image(), mode, 0x4FE00, pos, idx, 256, bytes, blank));  // 40300h used
    EXPECT_EQ(blank, 0);
    EXPECT_TRUE(dump::NextDumpPage(b.image(), mode, 0x4FE00, pos, idx, 256, bytes, blank));
    EXPECT_TRUE(dump::NextDumpPage(b.image(), mode, 0x4FE00, pos, idx, 256, bytes, blank));
    EXPECT_FALSE(dump::NextDumpPage(b.image(), mode, 0x4FE00, pos, idx, 256, bytes, blank));
    EXPECT_EQ(pos, 0x40600);
}
