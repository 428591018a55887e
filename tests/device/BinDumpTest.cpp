// The memory-image download: block lists, byte-exact images, time-outs, failures and cancel.

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

#include "core/IBinaryLogReader.h"
#include "platform/UiLanguage.h"
#include "tests/device/DeviceFixture.h"
#include "tests/download/EveryKindImage.h"

namespace {

using zdsim::SimFault;

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BinDump : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        ASSERT_TRUE(connectLink());
        sim.clearLog();
        image = dir.filePath(QStringLiteral("ZD4410.DAT"));
    }
    bool fast() {
        bool r = false;
        tickDuring([&] { r = lmif->GetFastBinDump(image); });
        return r;
    }
    bool full(int sb = 0, int eb = 1023) {
        bool r = false;
        tickDuring([&] { r = lmif->GetBinDump(image, sb, eb); });
        return r;
    }
    // What a complete read of the instrument's memory gives, read into a file of its own.
    QByteArray completeImage() {
        const QString fastImage = image;
        image = dir.filePath(QStringLiteral("complete.DAT"));
        QFile::remove(image);
        EXPECT_TRUE(full());
        const QByteArray bytes = readFile(image);
        image = fastImage;
        return bytes;
    }
    // The fast read of the memory built by b: every byte as the complete read has it.
    void expectReadAsCompletely(const testimage::MemoryImageBuilder& b) {
        sim.setImage(b.image());
        const QByteArray complete = completeImage();
        ASSERT_TRUE(complete == b.image());
        QFile::remove(image);
        ASSERT_TRUE(fast());
        EXPECT_TRUE(readFile(image) == complete);
        EXPECT_TRUE(lmif->LogsAllRead());
    }
    QString image;
};

// The page rings (power, alarm and trouble events, snapshots, interval trends, calibration
// history) are read whole; of the alarm-trend ring only the ring blocks that may hold a log.
TEST_F(BinDump, ABlankInstrumentIsReadFromTheseBlocksOnly) {
    ASSERT_TRUE(fast());
    QList<int> expected;
    auto whole = [&](int first, int last) {
        for (int b = first; b <= last; ++b) expected << b;
    };
    whole(0, 127);
    for (int k = 0; k < 10; ++k) expected << 128 + 24 * k;
    whole(384, 511);
    whole(512, 639);
    whole(640, 767);
    whole(768, 895);
    whole(896, 1023);
    EXPECT_EQ(sim.blockRequests(), expected);
    EXPECT_EQ(readFile(image), QByteArray(zdsim::kImageSize, char(0xFF)));
}

TEST_F(BinDump, AFullInstrumentIsCopiedByteForByte) {
    sim.fillFullInstrument(7);
    QFile::remove(image);
    ASSERT_TRUE(fast());
    EXPECT_TRUE(readFile(image) == sim.image());
    EXPECT_EQ(lmif->Status(), uclLmif::StatusDone);
    const QStringList log = logTexts();
    EXPECT_EQ(log.filter(QStringLiteral("--- Dump List Download Started. ---(")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("--- Dump List Download Finished. ---(")).size(), 1);
    EXPECT_EQ(log.count(QStringLiteral("---")), 7);
}

// The four regions of two halves, each holding logs in every used page of a pattern image (the
// alarm-trend, snapshot and interval regions full too, the unused area erased). Whichever half the
// newest log lies in, the fast read copies every used page, and nothing is left unread.
TEST_F(BinDump, EveryUsedPageOfARegionOfTwoHalvesIsRead) {
    struct Case {
        const char* name;
        int firstErased, lastErased;  // pages erased in each such region; -1: none
    };
    const Case cases[] = {
        {"full, the newest log at page 60", -1, -1},
        {"the newest at page 200, the rest of the second half erased", 201, 255},
        {"the newest at page 60, the rest of the first half erased", 61, 127},
        {"the newest at page 0, the rest of the first half erased", 1, 127},
        {"the first half erased, the newest at page 130", 0, 127},
        {"the newest at page 130, the rest of the second half erased", 131, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.fillImageWithPattern(13);
        QByteArray img = sim.image();
        img.replace(368 * 512, 16 * 512, QByteArray(16 * 512, char(0xFF)));
        if (c.firstErased >= 0)
            for (int region : {0, 640, 768, 896})
                img.replace(region * 512 + c.firstErased * 256, (c.lastErased - c.firstErased + 1) * 256,
                            QByteArray((c.lastErased - c.firstErased + 1) * 256, char(0xFF)));
        sim.setImage(img);
        QFile::remove(image);
        ASSERT_TRUE(fast());
        EXPECT_TRUE(readFile(image) == sim.image());
        EXPECT_TRUE(lmif->LogsAllRead());
    }
    // A block of a second half that never comes: that region was not read to its end.
    sim.addFault(SimFault{SimFault::NoAnswer, "EP,R,02C1", 0, 1});
    EXPECT_FALSE(fast());
    EXPECT_FALSE(lmif->LogsAllRead());
}

// The four page rings with their pages in use anywhere, every other page erased (the other regions
// full): an arc that wraps from page 255 to 0, starts mid-half, lies inside the first half after a
// blank first block or wholly in the second half past its first blocks. Every page in use is read.
TEST_F(BinDump, PagesInUseAnywhereInARingAreRead) {
    struct Case {
        const char* name;
        int newest, count;  // the pages in use: count pages ending at page newest, back across 0
    };
    const Case cases[] = {
        {"60 pages, the newest at page 20: wraps from 255 to 0", 20, 60},
        {"30 pages from page 11: inside the first half after a blank first block", 40, 30},
        {"50 pages from page 171: wholly in the second half past its first blocks", 220, 50},
        {"60 pages from page 91: from mid first half into the second", 150, 60},
        {"the last page of the ring alone", 255, 1},
        {"every page but the one after the newest", 99, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.fillImageWithPattern(17);
        QByteArray img = sim.image();
        img.replace(368 * 512, 16 * 512, QByteArray(16 * 512, char(0xFF)));
        for (int region : {0, 640, 768, 896})
            for (int page = 0; page < 256; ++page)
                if ((c.newest - page + 256) % 256 >= c.count)
                    img.replace(region * 512 + page * 256, 256, QByteArray(256, char(0xFF)));
        sim.setImage(img);
        sim.clearLog();
        QFile::remove(image);
        ASSERT_TRUE(fast());
        EXPECT_TRUE(readFile(image) == sim.image());
        EXPECT_TRUE(lmif->LogsAllRead());
    }
}

// The snapshot scan visits all 256 pages, and the interval walk starts at the first log after a
// blank start of any length: pages in use after blank pages are read as a complete read reads them.
TEST_F(BinDump, SnapshotsAndIntervalLogsAfterBlankPagesAreRead) {
    struct Case {
        const char* name;
        std::vector<int> snapshotPages;
        qint32 intervalStart;  // the oldest interval log; -1: none
        int intervalLogs;
    };
    const Case cases[] = {
        {"snapshots on pages 40 and 41, pages 0 to 39 blank", {40, 41}, -1, 0},
        {"snapshots on pages 200 and 201", {200, 201}, -1, 0},
        {"a snapshot on the last page alone", {255}, -1, 0},
        {"interval logs from 40600h: a blank start of 3 blocks, the end blank", {}, 0x40600, 17},
        {"interval logs from 44000h: a blank start of 32 blocks", {}, 0x44000, 14},
        {"one interval log on the ring's last pages", {}, 0x4FE00, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testimage::MemoryImageBuilder b;
        for (int page : c.snapshotPages) b.placeSnapshotPage(page, everykind::snapshotPage(page));
        std::vector<testimage::IntervalLog> logs;
        for (int n = 0; n < c.intervalLogs; ++n) logs.push_back(everykind::intervalLog(n, 60));
        if (c.intervalStart >= 0) b.placeIntervalLogs(logs, c.intervalStart);
        expectReadAsCompletely(b);
    }
}

// The alarm-trend reader takes a header at the head of any ring block, and its 720 samples from
// the ring block its block word names, whatever each sample holds. The fast read reads them all.
TEST_F(BinDump, EveryAlarmTrendTheReaderTakesIsRead) {
    struct Log {
        int block, sampleBlock, samples;
        int blankFrom = 0, blankTo = -1;  // samples written as FFh throughout
        quint8 kind = 0x00;               // the header's kind byte: the mark alone makes a header
    };
    struct Case {
        const char* name;
        std::vector<Log> logs;
    };
    std::vector<Log> everyBlock;
    for (int k = 0; k < 10; ++k) everyBlock.push_back({k, k, 720});
    const Case cases[] = {
        {"ring block 0, 720 samples", {{0, 0, 720}}},
        {"the last ring block, one sample", {{9, 9, 1}}},
        {"no samples", {{4, 4, 0}}},
        {"393 samples: the last alone in its block", {{2, 2, 393}}},
        {"719 samples", {{7, 7, 719}}},
        {"samples 400 to 499 blank, the rest written", {{3, 3, 720, 400, 499}}},
        {"the first 392 samples blank", {{5, 5, 720, 0, 391}}},
        {"the samples in a ring block whose head is blank", {{1, 6, 720}}},
        {"two logs whose samples lie in each other's ring block", {{2, 8, 500}, {8, 2, 300}}},
        {"a header of a kind the instrument never writes, its samples in a ring block whose head is blank",
         {{.block = 1, .sampleBlock = 6, .samples = 720, .kind = 0x11}}},
        {"wrapped: ring blocks 8, 9, 0 and 1", {{8, 8, 720}, {9, 9, 720}, {0, 0, 720}, {1, 1, 30}}},
        {"every ring block", everyBlock},
    };
    testimage::AlarmSample blank;
    blank.byte0 = blank.mask = 0xFF;
    blank.words.fill(0xFFFF);
    blank.tail.fill(0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testimage::MemoryImageBuilder b;
        for (const Log& l : c.logs) {
            testimage::AlarmTrendLog log = everykind::alarmLog(l.block);
            log.header.logNo = quint16(l.sampleBlock);
            log.header.kind = l.kind;
            log.samples.resize(size_t(l.samples));
            for (int i = l.blankFrom; i <= l.blankTo; ++i) log.samples[size_t(i)] = blank;
            b.placeAlarmTrend(l.block, log);
        }
        expectReadAsCompletely(b);
    }
}

TEST_F(BinDump, TheWholeImageBlockByBlock) {
    sim.fillImageWithPattern(3);
    QStringList messages;
    QObject::connect(lmif.get(), &uclLmif::DumpMessage, [&](const QString& m) { messages << m; });
    ASSERT_TRUE(full());
    EXPECT_EQ(sim.blockRequests().size(), 1024);
    EXPECT_TRUE(readFile(image) == sim.image());
    EXPECT_EQ(messages.first(), QStringLiteral("Initialize Local Image"));
    EXPECT_EQ(messages.at(1), QStringLiteral("Get FLASH Image"));
    EXPECT_EQ(messages.last(), QStringLiteral("Get FLASH Image 03FF"));
    EXPECT_TRUE(sim.requestBodies().contains("EP,R,03FF"));
    EXPECT_TRUE(lmif->LogsAllRead());
}

// The progress texts come from the texts of the language in use: in Japanese the table's own.
TEST_F(BinDump, TheProgressTextsInJapanese) {
    platform::setUiLanguage(platform::UiLanguage::Japanese);
    QStringList messages;
    QObject::connect(lmif.get(), &uclLmif::DumpMessage, [&](const QString& m) { messages << m; });
    const bool read = full(0, 1);
    platform::setUiLanguage(platform::UiLanguage::System);
    ASSERT_TRUE(read);
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages.at(1), QStringLiteral("フラッシュイメージ取得中"));
    EXPECT_EQ(messages.last(), QStringLiteral("フラッシュイメージ取得中 0001"));
}

TEST_F(BinDump, APartialRangeKeepsTheRestOfAnExistingImage) {
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(zdsim::kImageSize, char(0x11)));
    }
    sim.fillImageWithPattern(5);
    ASSERT_TRUE(full(10, 20));
    const QByteArray got = readFile(image);
    ASSERT_EQ(got.size(), zdsim::kImageSize);
    EXPECT_EQ(got.mid(10 * 512, 11 * 512), sim.image().mid(10 * 512, 11 * 512));
    EXPECT_EQ(got.left(10 * 512), QByteArray(10 * 512, char(0x11)));
    EXPECT_EQ(got.mid(21 * 512), QByteArray(zdsim::kImageSize - 21 * 512, char(0x11)));
    EXPECT_FALSE(lmif->LogsAllRead());  // the instrument holds more than was read
}

// A failed read beeps once, however many ranges it read; a read that completes beeps not.
TEST_F(BinDump, ABlockTimeOutFailsTheFirstAttemptAndTheSecondCompletes) {
    int beeps = 0;
    QObject::connect(lmif.get(), &uclLmif::Beep, [&] { ++beeps; });
    sim.fillFullInstrument(9);
    sim.addFault(SimFault{SimFault::NoAnswer, "EP,R,0180", 0, 1});
    EXPECT_FALSE(fast());
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(lmif->BinaryRetry());
    EXPECT_TRUE(lmif->Cancel());
    EXPECT_EQ(lmif->Status(), uclLmif::StatusReady);
    EXPECT_TRUE(logTexts().contains(QStringLiteral("= timeout =")));
    // The caller's one repeat.
    ASSERT_TRUE(fast());
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(lmif->BinaryRetry());
    EXPECT_TRUE(readFile(image) == sim.image());
}

TEST_F(BinDump, WithoutResendsABlockTimeOutIsAPortFailure) {
    lmif->setRetry(0);
    sim.addFault(SimFault{SimFault::NoAnswer, "EP,R,0003", 0, 1});
    int beeps = 0;
    QObject::connect(lmif.get(), &uclLmif::Beep, [&] { ++beeps; });
    EXPECT_FALSE(full(0, 10));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(lmif->BinaryRetry());
}

TEST_F(BinDump, APortFailureMidRangeFailsTheDownload) {
    sim.fillFullInstrument(4);
    // The answer to block 400 comes a tick late; a framing error arrives first.
    sim.addFault(SimFault{SimFault::LateReply, "EP,R,0190", 0, 1, 0, 100});
    bool raised = false;
    QObject::connect(lmif.get(), &uclLmif::StsTransmit, [&] {
        if (!raised && port->written().last().contains("EP,R,0190")) port->raise(1004), raised = true;
    });
    EXPECT_FALSE(fast());
    EXPECT_FALSE(lmif->BinaryRetry());
    EXPECT_EQ(lmif->Status(), uclLmif::StatusReady);
    EXPECT_FALSE(sim.blockRequests().contains(0x191));  // nothing after the failed block
    EXPECT_EQ(logTexts().filter(QStringLiteral("Flame Error. Date = ")).size(), 1);
}

TEST_F(BinDump, LosingTheLinkMidRangeFailsTheDownload) {
    sim.fillImageWithPattern(2);
    sim.addFault(SimFault{SimFault::LinkLoss, "EP,R,0100"});
    const int start = ticks;
    EXPECT_FALSE(full());
    EXPECT_LT(ticks - start, 1024 + 10);
    EXPECT_EQ(sim.requestBodies().last(), QByteArray("EP,R,0100"));
}

TEST_F(BinDump, LateBytesOfAnEarlierBlockNeverLandInTheNext) {
    sim.fillImageWithPattern(6);
    sim.addFault(SimFault{SimFault::LateReply, "EP,R,0002", 0, 1, 0, 60000});
    EXPECT_FALSE(full(0, 5));
    // The late block turns up just before the repeat starts.
    port->releaseHeld();
    ASSERT_TRUE(full(0, 5));
    EXPECT_EQ(readFile(image).left(6 * 512), sim.image().left(6 * 512));
}

TEST_F(BinDump, ACancelledBlockIsNotWritten) {
    sim.fillImageWithPattern(8);
    QObject::connect(lmif.get(), &uclLmif::StsTransmit, [&] {
        if (port->written().last().contains("EP,R,0003")) lmif->setCancel(true);
    });
    EXPECT_FALSE(full(0, 10));
    EXPECT_TRUE(lmif->Cancel());
    EXPECT_FALSE(lmif->BinaryRetry());
    const QByteArray got = readFile(image);
    EXPECT_EQ(got.mid(2 * 512, 512), sim.image().mid(2 * 512, 512));
    EXPECT_EQ(got.mid(3 * 512, 512), QByteArray(512, char(0xFF)));
    EXPECT_EQ(sim.blockRequests().size(), 4);
}

TEST_F(BinDump, InRecordClassifiesABlock) {
    QByteArray img(zdsim::kImageSize, char(0xFF));
    img.replace(1 * 512, 512, QByteArray(512, 'x'));        // every record used
    img.replace(2 * 512, 256, QByteArray(256, 'x'));        // used, then blank
    img.replace(3 * 512 + 256, 256, QByteArray(256, 'x'));  // blank, then used
    img[4 * 512 + 511] = 'x';                               // the last 16-byte record used
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(img);
    f.close();
    lmif->setBinDumpPath(image);
    struct Case {
        int block, recsize;
        bool brk;
        int result;
    };
    const Case cases[] = {{0, 256, false, 1}, {1, 256, false, 2}, {1, 16, true, 2},   {2, 256, false, 3},
                          {2, 256, true, 3},  {3, 256, true, 1},  {3, 256, false, 3}, {4, 16, true, 1},
                          {4, 16, false, 3},  {4, 512, false, 2}, {1, 0, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lmif->inRecord(c.block * 512, c.recsize, c.brk), c.result) << c.block << " " << c.recsize;
}

struct CountingReader : IBinaryLogReader {
    bool ReadBinaryLog(const QString& fpath) override {
        paths << fpath;
        return false;
    }
    QStringList paths;
};

TEST_F(BinDump, ReadBinDumpHandsTheImageToTheCollection) {
    CountingReader reader;
    EXPECT_TRUE(lmif->ReadBinDump(image, &reader));
    EXPECT_EQ(reader.paths, QStringList{image});
    EXPECT_TRUE(lmif->ReadBinDump(image, nullptr));
    EXPECT_EQ(logTexts().filter(QStringLiteral("--- Dump List Download")).size(), 4);
}

}  // namespace
