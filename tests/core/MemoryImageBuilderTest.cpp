// The image builder places every log kind where the readers of the image format find it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

#include "core/modBinaryDump.h"
#include "platform/OleDate.h"
#include "tests/support/image/MemoryImageBuilder.h"

namespace dump = modBinaryDump;
using namespace testimage;

namespace {

// Reads the end tag position of a header built at address: past the gas blocks.
qint32 endTagOf(const QByteArray& image, qint32 header) {
    // The walk starts at the first gas block and steps one block at a time until a byte is no gas
    // tag. It works only because an end tag never reads as one, and with no gas block it returns
    // the start offset itself.
    qint32 p = header + dump::kHeaderGasOffset;
    while (dump::GasSlotOfTag(dump::ByteAt(image, p)) >= 0) p += dump::kGasBlockSize;
    return p;
}

}  // namespace

TEST(MemoryImageBuilder, StartsBlankAndSavesWholeOrTruncated) {
    MemoryImageBuilder b;
    EXPECT_EQ(b.image(), QByteArray(dump::kImageSize, char(0xFF)));
    QTemporaryDir dir;
    ASSERT_TRUE(b.saveTo(dir.filePath("full.DAT")));
    // The second argument caps the file's length, which gives a dump cut short; left out, the
    // whole image is written.
    ASSERT_TRUE(b.saveTo(dir.filePath("cut.DAT"), 1000));
    EXPECT_EQ(QFileInfo(dir.filePath("full.DAT")).size(), dump::kImageSize);
    EXPECT_EQ(QFileInfo(dir.filePath("cut.DAT")).size(), 1000);
}

TEST(MemoryImageBuilder, HeaderFieldsLieAtTheirOffsets) {
    // Both end tags go through the same checks, because the tag decides whether range words lie
    // between it and the date and so moves every later field.
    for (quint8 endTag : {quint8(0x08), quint8(0x49)}) {
        LogHeader h = LogHeader::withFourGases();
        h.logNo = 0x1234;
        h.kind = 0x40;
        h.userId = "ANNA";
        // The explicit length keeps the NUL inside the ID; a plain literal would end at ST.
        // Reading it back gives a blank in its place.
        h.stationId = QByteArray("ST\0X", 4);
        h.serialNo = "ABCDEFGHIJKL\x03";
        h.interval = 600;
        h.endTag = endTag;
        h.ranges = {1, 2, 3, 4, 5, kWordOver};
        h.date = RawDate::of(2014, 3, 7, 9, 5, 9);
        h.lunchBreak = 7;
        const QByteArray bytes = h.bytes();
        const bool ranges = dump::EndTagHasRanges(endTag);

        EXPECT_EQ(dump::FindRecordEnd(bytes, 0, 1), 0);
        EXPECT_EQ(dump::WordAt(bytes, 2), 0x1234);
        EXPECT_EQ(dump::BytesToText(bytes, 5, 16), QStringLiteral("ANNA").leftJustified(16));
        EXPECT_EQ(dump::BytesToText(bytes, 21, 16), QStringLiteral("ST X").leftJustified(16));
        // The serial number fills all 13 bytes from 38 to 50, and its closing 03h comes back
        // unchanged, unlike the NUL in the station ID.
        EXPECT_EQ(dump::BytesToText(bytes, 38, 13), QStringLiteral("ABCDEFGHIJKL\x03"));
        EXPECT_EQ(dump::WordAt(bytes, 58), 600);
        const qint32 e = endTagOf(bytes, 0);
        EXPECT_EQ(e, 60 + 4 * 26);
        EXPECT_EQ(dump::ReadGasBlock(bytes, 60).name, QStringLiteral("CH4"));
        EXPECT_EQ(dump::ReadGasBlock(bytes, 60 + 26).slot, 1);
        EXPECT_EQ(dump::ByteAt(bytes, e), endTag);
        if (ranges) {
            EXPECT_EQ(dump::WordAt(bytes, e + 1), 1);
            // The sixth range word, at e + 1 + 5 * 2. The six words end at e + 12, one more byte
            // follows, and the date starts at e + 14.
            EXPECT_EQ(dump::WordAt(bytes, e + 11), kWordOver);
        }
        const qint32 date = ranges ? e + 14 : e + 1;
        EXPECT_EQ(dump::BytesToDate(bytes, date), platform::makeDate(2014, 3, 7, 9, 5, 9));
        EXPECT_EQ(dump::ByteAt(bytes, date + 6), 7);
        // The date takes six bytes and the lunch break one, so with ranges the header ends at e +
        // 14 + 7 and without them at e + 1 + 7.
        EXPECT_EQ(h.size(), ranges ? e + 21 : e + 8);
    }
    LogHeader bare;  // no gas block: the end tag right at offset 60
    EXPECT_EQ(dump::ByteAt(bare.bytes(), 60), 0x08);
    // 60 bytes before the end tag plus 21 from it on: the default tag 08h carries ranges.
    EXPECT_EQ(bare.size(), 81);
}

TEST(MemoryImageBuilder, IntervalLogRunsAcrossPagesAsTheWalkReadsIt) {
    MemoryImageBuilder b;
    IntervalLog log;
    log.header = LogHeader::withFourGases();  // 185 bytes
    std::vector<IntervalRecord> samples;
    for (int k = 0; k < 30; ++k) samples.push_back(IntervalRecord::sample(k % 4, quint16(k), 2));
    // Sixteen records of four bytes are chosen so that the first section nearly fills its page:
    // the second section's mark and first record need six bytes, one more than remain.
    std::vector<IntervalRecord> firstSection(16, IntervalRecord::event(15, 1200, 5));
    firstSection[0] = IntervalRecord::sample(0, 0x40, 3);
    log.sections = {firstSection, samples};
    IntervalTrailer trailer;
    trailer.gases = {TrailerGas{0x20, 10, 20, 5, RawDate::of(2015, 6, 23, 11), RawDate::of(2015, 6, 23, 12)}};
    trailer.last = RawDate::of(2015, 6, 24);
    log.trailer = trailer;

    // The start is the last page but one of the ring, so the first log uses it up and the second
    // has to wrap.
    const std::vector<IntervalPlacement> placed = b.placeIntervalLogs({log, log}, 0x4FE00);
    const IntervalPlacement& first = placed[0];
    EXPECT_EQ(first.header, 0x4FE00);
    EXPECT_EQ(first.sections[0], 0x4FE00 + log.header.size());
    // A record holds its word first, high byte first (00h 40h), then the tag 80h plus the gas
    // slot.
    EXPECT_EQ(b.byteAt(first.sections[0] + 4), 0x80);  // mark + 4: third byte of the first record
    EXPECT_EQ(b.byteAt(first.sections[0] + 2), 0x00);
    EXPECT_EQ(b.byteAt(first.sections[0] + 3), 0x40);
    // 185 + 2 + 64 bytes leave 5: the second section's mark and first record go to the next page.
    const qint32 afterFirst = first.sections[0] + 2 + 16 * 4;
    EXPECT_EQ(first.sections[1], 0x4FF00);
    EXPECT_EQ(b.byteAt(afterFirst), 0xFF);
    EXPECT_EQ(b.byteAt(0x4FEFF), 0xFF);
    // 30 records from 4FF02h share that page, and the 30-byte trailer follows them.
    EXPECT_EQ(first.trailer, 0x4FF02 + 30 * 4);
    EXPECT_EQ(b.byteAt(first.trailer + 4), 0x20);
    // Four bytes lead the trailer, the single gas block takes 19 and one byte precedes the last
    // date; with its six bytes that makes 30.
    EXPECT_EQ(dump::BytesToDate(b.image(), first.trailer + 4 + 19 + 1), platform::makeDate(2015, 6, 24));
    // The second log begins a fresh page, wrapped round to the start of the ring.
    EXPECT_EQ(placed[1].header, 0x40000);
    EXPECT_EQ(dump::FindRecordEnd(b.image(), 0x40000, 0x400FF), 0x40000);
}

TEST(MemoryImageBuilder, DataRecordsThatDoNotFitGoToTheNextPage) {
    MemoryImageBuilder b;
    IntervalLog log;
    log.header = LogHeader::withFourGases();
    log.sections = {std::vector<IntervalRecord>(40, IntervalRecord::sample(1, 7, 1))};
    const IntervalPlacement p = b.placeIntervalLog(log, 0x41000);
    // 185 + 2 leaves 69 bytes: 17 records (68 bytes), one FFh byte, then records from the next page.
    EXPECT_EQ(b.byteAt(0x41000 + 187 + 68), 0xFF);
    EXPECT_EQ(b.byteAt(0x41100), 0x00);
    // The tag in the third byte shows that a record starts right at the page's first byte: a
    // section that runs over is continued without a second mark.
    EXPECT_EQ(b.byteAt(0x41102), 0x81);
    // 17 of the 40 records fit the first page, so 23 follow on the next and the free space starts
    // after them, at 4115Ch.
    EXPECT_EQ(p.next, 0x41100 + 23 * 4);
    EXPECT_EQ(p.trailer, -1);
}

TEST(MemoryImageBuilder, AlarmTrendHeaderAndSamplesInTheirBlocks) {
    MemoryImageBuilder b;
    AlarmTrendLog log;
    log.header = LogHeader::withFourGases();
    log.header.logNo = 7;
    log.samples.resize(720);
    log.samples[0] = AlarmSample{0, 0x01, {0x0123, 1, 2, 3, 4}};
    log.samples[719].mask = 0x1F;
    log.samples[719].words[4] = kWordFailed;
    b.placeAlarmTrend(3, log);

    const qint32 header = MemoryImageBuilder::alarmBlockAddress(3);
    EXPECT_EQ(header, 0x19000);
    // The header lies in the block asked for, 3, but its samples lie in the block its log number
    // names, 7. Blocks are 3000h bytes apart: 19000h + 4 * 3000h = 25000h.
    const qint32 samples = MemoryImageBuilder::alarmBlockAddress(dump::WordAt(b.image(), header + 2)) + 0x180;
    EXPECT_EQ(samples, 0x25000 + 0x180);
    EXPECT_EQ(b.byteAt(samples + 1), 0x01);
    // 0123h is 291, read with one decimal as 29.1. The words start at byte 2 of the 16-byte
    // record, after the mask at byte 1.
    EXPECT_FLOAT_EQ(dump::ValueWordAt(b.image(), samples + 2, 1), 29.1f);
    // The fifth word of the last record, at 2 + 4 * 2 = 10, holds a code instead of a measurement
    // and reads as -118.
    EXPECT_EQ(dump::ValueWordAt(b.image(), samples + 719 * 16 + 10, 0), -118.0f);
    EXPECT_EQ(b.byteAt(samples + 720 * 16), 0xFF);  // nothing after the 720th record

    // A wild block word: samples that would lie beyond the image are not written.
    log.header.logNo = 0xFFFF;
    EXPECT_NO_THROW(b.placeAlarmTrend(9, log));
    // The header is still written with its block word as given, so a reader can be tested against
    // it.
    EXPECT_EQ(dump::WordAt(b.image(), MemoryImageBuilder::alarmBlockAddress(9) + 2), 0xFFFF);
}

TEST(MemoryImageBuilder, EventPowerHistoryAndSnapshotPages) {
    MemoryImageBuilder b;
    EventLog events;
    events.header = LogHeader::withFourGases();
    events.events = {{2, 0x02}, {15, 0x10}};
    b.placeAlarmEventPage(0, events);
    b.placeTroubleEventPage(255, events);
    const qint32 h = events.header.size();
    // Two mark bytes follow the header, then two bytes per event: 70h plus the slot, and the
    // event's code. Slot 15 gives 7Fh.
    EXPECT_EQ(b.byteAt(0x50000 + h + 2), 0x72);
    EXPECT_EQ(b.byteAt(0x50000 + h + 3), 0x02);
    EXPECT_EQ(b.byteAt(0x50000 + h + 4), 0x7F);
    EXPECT_EQ(b.byteAt(0x50000 + h + 6), 0xFF);
    EXPECT_EQ(b.byteAt(0x6FF00), 0xEE);

    b.placePowerEvent(255, PowerEvent{300, RawDate::of(2014, 3, 7, 9, 5, 9), 0x01});
    EXPECT_EQ(dump::WordAt(b.image(), 0xFF00), 300);
    EXPECT_EQ(dump::BytesToDate(b.image(), 0xFF02), platform::makeDate(2014, 3, 7, 9, 5, 9));
    EXPECT_EQ(b.byteAt(0xFF08), 0x01);

    HistoryLog history;
    history.header = LogHeader::withFourGases();
    history.entries = {{false, 0, 0x00C8, 0x00D2, 0, false}, {true, 1, 0xFFFF, 0x0010, 1, true}};
    b.placeHistoryPage(255, history);
    // Entries start after the header and its two mark bytes. The first takes five bytes, a tag and
    // two words, so the next mark pair lies at e + 5.
    const qint32 e = 0x7FF00 + history.header.size() + 2;
    EXPECT_EQ(b.byteAt(e), 0x60);
    EXPECT_EQ(dump::WordAt(b.image(), e + 1), 0x00C8);
    EXPECT_EQ(dump::WordAt(b.image(), e + 5), 0xEEEE);  // the mark pair before the bump entry
    EXPECT_EQ(b.byteAt(e + 7), 0x71);
    // The bump entry has a sixth byte after its two words, so it ends at e + 12 and the page stays
    // erased from e + 13.
    EXPECT_EQ(b.byteAt(e + 12), 0x01);
    EXPECT_EQ(b.byteAt(e + 13), 0xFF);

    SnapshotLog snap;
    snap.header = LogHeader::withFourGases(0x32);
    snap.readings[0] = {0x00D1, 0x02};
    snap.readings[4] = {kWordNoData, 0xFF};
    b.placeSnapshotPage(0, snap);
    const qint32 s = 0x30000 + snap.header.size() + 2;
    // Snapshot headers here carry gas tags of another base, which the reader maps to slots only
    // with its second argument set.
    EXPECT_EQ(dump::GasSlotOfTag(b.byteAt(0x30000 + 60), true), 0);
    EXPECT_FLOAT_EQ(dump::ValueWordAt(b.image(), s, 1), 20.9f);
    EXPECT_EQ(b.byteAt(s + 2), 0x02);
    // Readings take three bytes, a word and a status, so the fifth lies at s + 4 * 3. Its no-data
    // code reads as -101 even with one decimal asked for.
    EXPECT_EQ(dump::ValueWordAt(b.image(), s + 12, 1), -101.0f);
    EXPECT_EQ(b.byteAt(s + 14), 0xFF);
}

TEST(MemoryImageBuilder, RefusesLogsThatDoNotFitTheirPage) {
    MemoryImageBuilder b;
    EventLog events;
    events.header = LogHeader::withFourGases();
    // 185 header bytes, 2 of mark and 40 * 2 of events make 267, more than the page's 256.
    events.events.assign(40, EventRecord{1, 1});
    EXPECT_THROW(b.placeAlarmEventPage(0, events), std::invalid_argument);
    // Power events are numbered 0 to 255; number 256 would begin at 10000h, where the alarm trend
    // blocks start.
    EXPECT_THROW(b.placePowerEvent(256, PowerEvent{}), std::invalid_argument);
    EXPECT_THROW(b.placeAlarmTrend(10, AlarmTrendLog{}), std::invalid_argument);
    // The first of the two bytes would still fit. The blank image below shows that the range is
    // checked before anything is copied.
    EXPECT_THROW(b.put(dump::kImageSize - 1, QByteArray(2, 'x')), std::invalid_argument);
    EXPECT_EQ(b.image(), QByteArray(dump::kImageSize, char(0xFF)));  // nothing was written
}
