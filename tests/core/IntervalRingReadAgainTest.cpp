// The blocks of the interval ring read a second time, and how a second read compares with the first.
// Every byte a decision of the ring's reading rests on (a log number, a header's or a trailer's fields,
// where the structure stops, where a log that lost its power ends) lies in a block read again, in every
// ring shape; a byte the line changed never passes as the open newest log's growth.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/IntervalRing.h"
#include "core/IntervalRingReadAgain.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/PowerLostRings.h"
#include "tests/support/image/RingEdits.h"

namespace bd = modBinaryDump;
using testimage::FullRingWish;
using testimage::IntervalRingWriter;
using testimage::Ring;

namespace {

int blockOf(qint32 address) {
    return int(address / bd::kBlockSize);
}

bool holds(const std::vector<int>& blocks, qint32 address) {
    return std::binary_search(blocks.begin(), blocks.end(), blockOf(address));
}

// The bytes the ring's reading rests on, with what each witnesses.
std::vector<std::pair<qint32, std::string>> decidingBytes(const Ring& r) {
    std::vector<std::pair<qint32, std::string>> bytes;
    for (size_t k = 0; k < r.logs.size(); ++k) {
        const qint32 header = r.logs[k].header;
        bytes.emplace_back(header + 2, "log number of " + std::to_string(k));
        bytes.emplace_back(header, "header mark of " + std::to_string(k));
        const qint32 trailer = testimage::TrailerAfter(r.bytes, header);
        if (trailer >= 0) bytes.emplace_back(trailer, "trailer of " + std::to_string(k));
        // Where the log before it ended: its last unit, right before this header.
        if (k > 0) bytes.emplace_back(header - 1, "the end before " + std::to_string(k));
    }
    if (r.shape == testimage::RingShape::Full) bytes.emplace_back(r.newestEnd - 1, "the newest's end");
    return bytes;
}

void expectDecidingBytesReadAgain(const Ring& r) {
    const QByteArray image = testimage::ImageOfRing(r.bytes);
    const std::vector<int> blocks = bd::IntervalBlocksToReadAgain(image);
    ASSERT_TRUE(std::is_sorted(blocks.begin(), blocks.end()));
    for (const auto& [address, what] : decidingBytes(r))
        EXPECT_TRUE(holds(blocks, address)) << what << " at " << std::hex << address;
    // Not the whole ring: the blocks of headers, trailers and the seam alone (and the pages a newest
    // without its trailer may end on).
    const bd::RingRange range = bd::FindIntervalTrendRange(image);
    EXPECT_LT(blocks.size(), 128u);
    if (range.mode != 3 || range.newestEnd == bd::NewestEnd::Trailer)
        EXPECT_LE(blocks.size(), 2 * r.logs.size() + 6);
}

TEST(IntervalRingReadAgain, EveryDecidingByteOfEveryRingShapeIsReadAgain) {
    using Stop = FullRingWish::Stop;
    const std::vector<std::pair<const char*, std::function<Ring(IntervalRingWriter&)>>> shapes{
        {"linear", [](IntervalRingWriter& w) { return w.linear(); }},
        {"wrapped", [](IntervalRingWriter& w) { return w.wrapped(); }},
        {"full, the newest closed", [](IntervalRingWriter& w) { return w.full({.minGapPages = 1}); }},
        {"full, the newest stopped with room",
         [](IntervalRingWriter& w) { return w.full({.minGapPages = 1, .newestStop = Stop::WithRoom}); }},
        {"full, the newest stopped without room",
         [](IntervalRingWriter& w) { return w.full({.minGapPages = 1, .newestStop = Stop::NoRoom}); }},
        {"full, nothing written over", [](IntervalRingWriter& w) { return w.linearFilled(256); }},
    };
    for (const auto& [name, make] : shapes)
        for (quint32 seed = 40; seed < 43; ++seed) {
            IntervalRingWriter writer(seed);
            const Ring r = make(writer);
            SCOPED_TRACE(std::string(name) + ": " + r.describe().toStdString());
            expectDecidingBytesReadAgain(r);
        }
    // A log that lost its power, the numbers alone placing the seam: where it ends and the seam's logs.
    namespace pl = testimage::powerlost;
    int rings = 0;
    pl::forEachRing(
        8100, [&](const pl::Shape& shape, const pl::Place& place, const pl::Clock& clock, const Ring& r) {
            if (clock.set.clockBy != -60 || ++rings > 40) return;
            SCOPED_TRACE(std::string(shape.name) + ", " + place.name + ": " + r.describe().toStdString());
            expectDecidingBytesReadAgain(r);
            EXPECT_TRUE(
                holds(bd::IntervalBlocksToReadAgain(testimage::ImageOfRing(r.bytes)), pl::nextHeader(r) - 1));
        });
    EXPECT_GT(rings, 0);
}

TEST(IntervalRingReadAgain, AnEmptyRingReadsNothingAgain) {
    EXPECT_TRUE(bd::IntervalBlocksToReadAgain(QByteArray(bd::kImageSize, char(0xFF))).empty());
}

// A block read again against the first read: the same; a byte the line changed in either read; the
// open newest log grown into its page's erased rest; a unit's last byte the line made FFh in the first
// read (it looks like an erased rest but ends no unit); a page the instrument erased meanwhile.
TEST(IntervalRingReadAgain, ASecondReadAgreesOnlyWhereNoByteCameBackOtherwise) {
    IntervalRingWriter writer(12);
    const Ring r = writer.linear();
    const QByteArray image = testimage::ImageOfRing(r.bytes);
    // The block of the newest log's end, where its page has an erased rest.
    qint32 end = r.newestEnd;
    while (quint8(image[end - 1]) == 0xFF) --end;
    ASSERT_NE(end % bd::kPageSize, 0) << "the newest's page has no erased rest";
    const int block = blockOf(end - 1);
    const qint32 base = block * bd::kBlockSize;
    ASSERT_GE(end - base, 16) << "the newest's end too near its block's start";
    const QByteArray held = image.mid(base, bd::kBlockSize);
    // The unit that ends the page's writing: a record of four bytes.
    const qint32 lastUnit = end - 4;

    struct Case {
        const char* name;
        std::function<void(QByteArray& first, QByteArray& second)> change;
        bd::SecondRead want;
    };
    const std::vector<Case> cases{
        {"the same", [](QByteArray&, QByteArray&) {}, bd::SecondRead::Equal},
        {"a log byte changed in the second read",
         [&](QByteArray&, QByteArray& second) { second[lastUnit - base - 8] ^= 0x10; },
         bd::SecondRead::Differs},
        {"a log byte changed in the first read",
         [&](QByteArray& first, QByteArray&) { first[lastUnit - 8] ^= 0x01; }, bd::SecondRead::Differs},
        {"the open newest grew a record",
         [&](QByteArray&, QByteArray& second) {
             const char record[] = {0x00, 0x40, char(0x80), 0x01};
             second.replace(end - base, 4, record, 4);
         },
         bd::SecondRead::Grown},
        {"the last unit's last byte read FFh first",
         [&](QByteArray& first, QByteArray&) { first[end - 1] = char(0xFF); }, bd::SecondRead::Differs},
        {"a written page erased meanwhile", [&](QByteArray&, QByteArray& second) { second.fill(char(0xFF)); },
         bd::SecondRead::Differs},
        {"a short read", [](QByteArray&, QByteArray& second) { second.chop(1); }, bd::SecondRead::Differs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray first = image, second = held;
        c.change(first, second);
        EXPECT_EQ(bd::CompareSecondRead(first, block, second), c.want);
    }
}

}  // namespace
