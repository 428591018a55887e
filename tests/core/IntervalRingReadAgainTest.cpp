// The blocks of the interval ring read a second time, and how a second read compares with the first.
// Every byte a decision of the ring's reading rests on (a log number, a header's or a trailer's fields,
// where the structure stops, where a log that lost its power ends) lies in a block read again, in every
// ring shape; a byte the line changed never passes as the open newest log's growth.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/IntervalRing.h"
#include "core/IntervalRingReadAgain.h"
#include "tests/support/image/IntervalRingWriter.h"
#include "tests/support/image/NextRingLog.h"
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

// The blocks the download reads again of one read, decoded once as the download decodes it.
std::vector<int> blocksToReadAgain(const QByteArray& image) {
    const bd::RingInHand read = bd::RingInHandOf(image);
    return bd::IntervalBlocksToReadAgain(read.image, read.ring, read.range);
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
    const std::vector<int> blocks = blocksToReadAgain(image);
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
                holds(blocksToReadAgain(testimage::ImageOfRing(r.bytes)), pl::nextHeader(r) - 1));
        });
    EXPECT_GT(rings, 0);
}

TEST(IntervalRingReadAgain, AnEmptyRingReadsNothingAgain) {
    EXPECT_TRUE(blocksToReadAgain(QByteArray(bd::kImageSize, char(0xFF))).empty());
}

// The blocks read again of a first read, compared with the second read of them out of `held`.
bd::SecondReadOfRing compareWith(const QByteArray& first, const QByteArray& held) {
    const bd::RingInHand read = bd::RingInHandOf(first);
    const std::vector<int> blocks = bd::IntervalBlocksToReadAgain(read.image, read.ring, read.range);
    std::vector<QByteArray> second;
    for (int block : blocks) second.push_back(held.mid(block * bd::kBlockSize, bd::kBlockSize));
    return bd::CompareSecondReads(read.image, read.ring, read.range, blocks, second);
}

enum class Verdict { Alike, Grown, Changed };
Verdict verdictOf(const bd::SecondReadOfRing& r) {
    if (!r.changed.empty()) return Verdict::Changed;
    return r.grown.empty() ? Verdict::Alike : Verdict::Grown;
}

// A block read again against the first read: the same; a byte the line changed in either read (a
// block's last byte among them); the open newest log grown into its page's erased rest; a unit's last
// byte the line made FFh in the first read (it looks like an erased rest but ends no unit); a page the
// instrument erased meanwhile; FFh the line changed in an erased rest that is not where the instrument
// writes; a record the newest does not write; a short read.
TEST(IntervalRingReadAgain, ASecondReadAgreesOnlyWhereNoByteCameBackOtherwise) {
    // A ring whose newest log runs on, where it writes next in its page's erased rest with room for a
    // record.
    QByteArray image;
    bd::RingInHand read;
    qint32 end = -1;
    for (int n = 20; n < 60 && end < 0; ++n) {
        IntervalRingWriter writer(12);
        const Ring base = writer.linear();
        const testimage::RingLog open = testimage::NextLogOf(base, writer, n);
        image = testimage::ImageOfRing(testimage::WithNextLog(base, open, open.records.size() - 1, false));
        read = bd::RingInHandOf(image);
        if (!read.range.countsApart.empty()) continue;
        end = bd::IntervalWritePoint(image, read.ring, read.range);
        if (end % bd::kPageSize == 0 || end % bd::kPageSize > bd::kPageSize - 8 || end % bd::kPageSize < 24)
            end = -1;
    }
    ASSERT_GT(end, 0) << "no ring whose newest runs on in its page's erased rest";
    const int block = blockOf(end - 1);
    const qint32 base = block * bd::kBlockSize;
    ASSERT_GE(end - base, 16) << "the newest's end too near its block's start";
    const qint32 lastUnit = end - 4;
    const std::vector<int> blocks = bd::IntervalBlocksToReadAgain(image, read.ring, read.range);
    // An erased rest of a page the writing left long ago, in a block read again.
    qint32 oldRest = -1;
    unsigned newestGases = 0;
    for (const bd::RingUnit& u : read.ring.units) {
        if (u.unit == bd::IntervalUnit::Header && u.at < end) newestGases = read.ring.header(u).gases;
        if (oldRest < 0 && u.unit == bd::IntervalUnit::BlankRest && u.at < end - bd::kPageSize &&
            u.at % bd::kPageSize != 0 && holds(blocks, u.at))
            oldRest = u.at;
    }
    ASSERT_GT(oldRest, 0);
    // A sample of a gas the newest samples, and of one it does not.
    const quint8 gas = quint8(image[lastUnit + 2]) & 0x0F;
    const int unlisted = [&] {
        for (int g = 0; g < 5; ++g)
            if (!(newestGases >> g & 1)) return g;
        return -1;
    }();

    struct Case {
        const char* name;
        std::function<void(QByteArray& first, QByteArray& second)> change;
        Verdict want;
    };
    const auto put = [](QByteArray& bytes, qint32 at, std::initializer_list<int> values) {
        for (int v : values) bytes[at++] = char(v);
    };
    std::vector<Case> cases{
        {"the same", [](QByteArray&, QByteArray&) {}, Verdict::Alike},
        {"a log byte changed in the second read",
         [&](QByteArray&, QByteArray& second) { second[lastUnit - 8] ^= 0x10; }, Verdict::Changed},
        {"a log byte changed in the first read",
         [&](QByteArray& first, QByteArray&) { first[lastUnit - 8] ^= 0x01; }, Verdict::Changed},
        {"a block's last byte changed in the second read",
         [&](QByteArray&, QByteArray& second) { second[base + bd::kBlockSize - 1] ^= 0x01; },
         Verdict::Changed},
        {"a block's last byte changed in the first read",
         [&](QByteArray& first, QByteArray&) { first[base + bd::kBlockSize - 1] ^= 0x01; }, Verdict::Changed},
        {"the open newest grew a sample",
         [&](QByteArray&, QByteArray& second) {
             put(second, end, {0x00, 0x40, 0x80 | gas, 0x01});
         },
         Verdict::Grown},
        {"a sample of a gas the newest does not sample",
         [&](QByteArray&, QByteArray& second) {
             put(second, end, {0x00, 0x40, 0x80 | unlisted, 0x01});
         },
         Verdict::Changed},
        {"one byte the line changed where the newest writes next",
         [&](QByteArray&, QByteArray& second) { second[end] = 0x12; }, Verdict::Changed},
        {"one byte the line changed two bytes after where the newest writes next",
         [&](QByteArray&, QByteArray& second) { second[end + 2] = char(0x80 | gas); }, Verdict::Changed},
        {"a sample in the erased rest of a page written long ago",
         [&](QByteArray&, QByteArray& second) {
             put(second, oldRest, {0x00, 0x40, 0x80 | gas, 0x01});
         },
         Verdict::Changed},
        {"the last unit's last byte read FFh first",
         [&](QByteArray& first, QByteArray&) { first[end - 1] = char(0xFF); }, Verdict::Changed},
        {"a written page erased meanwhile",
         [&](QByteArray&, QByteArray& second) {
             second.replace(base, bd::kBlockSize, QByteArray(bd::kBlockSize, char(0xFF)));
         },
         Verdict::Changed},
    };
    ASSERT_GE(unlisted, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray first = image, second = image;
        c.change(first, second);
        EXPECT_EQ(verdictOf(compareWith(first, second)), c.want);
    }
    // A block that came back short, or not at all, is no second read of it.
    std::vector<QByteArray> second;
    for (int b : blocks) second.push_back(image.mid(b * bd::kBlockSize, bd::kBlockSize));
    second.back().chop(1);
    EXPECT_EQ(verdictOf(bd::CompareSecondReads(image, read.ring, read.range, blocks, second)),
              Verdict::Changed);
    second.pop_back();
    EXPECT_EQ(verdictOf(bd::CompareSecondReads(image, read.ring, read.range, blocks, second)),
              Verdict::Changed);
}

// Such a ring in a whole image, its first read sound, the page begun where the program writes next.
struct LoggedBetween {
    QByteArray before, after;
    qint32 begun = -1;
    bool headerLost = false;
};

std::optional<LoggedBetween> loggedBetween(const Ring& base, IntervalRingWriter& writer, int most) {
    const std::optional<testimage::LoggedBetween> ring = testimage::LoggedBetweenReads(base, writer, most);
    if (!ring) return std::nullopt;
    LoggedBetween l{testimage::ImageOfRing(ring->before), testimage::ImageOfRing(ring->after), ring->begun,
                    ring->headerLost};
    const bd::RingInHand read = bd::RingInHandOf(l.before);
    const bd::RingRange& range = read.range;
    if (!range.kept.empty() || !range.disputed.empty() || !range.countsApart.empty() ||
        !range.outOfCount.empty())
        return std::nullopt;
    return l;
}

// Every ring shape with its newest log open: the sample that begins a page and its trailer, written
// between the two reads, are the instrument's growth, and the later read holds the ring as the
// instrument holds it; where the page begun held the oldest log's header, the first read holds that log
// whole. A byte the line changes in either read, outside what the instrument wrote meanwhile, is never
// taken for growth.
TEST(IntervalRingReadAgain, WhatTheInstrumentWritesBetweenTheReadsIsGrowthAndTheLinesChangeIsNot) {
    struct Shape {
        const char* name;
        std::function<Ring(IntervalRingWriter&)> make;
        int most;  // records of the newest log tried
        std::optional<bool> headerLost;
    };
    const std::vector<Shape> shapes{
        {"linear", [](IntervalRingWriter& w) { return w.linear(); }, 120, false},
        {"wrapped", [](IntervalRingWriter& w) { return w.wrapped(); }, 120, false},
        {"full, written round", [](IntervalRingWriter& w) { return w.full({.minGapPages = 1}); }, 120, {}},
        {"full, nothing written over", [](IntervalRingWriter& w) { return w.linearFilled(255); }, 80, true},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::optional<LoggedBetween> found;
        for (quint32 seed = 60; seed < 90 && !found; ++seed) {
            IntervalRingWriter writer(seed);
            const Ring base = shape.make(writer);
            found = loggedBetween(base, writer, shape.most);
        }
        ASSERT_TRUE(found) << "no ring whose newest begins a page";
        const LoggedBetween& l = *found;
        if (shape.headerLost) {
            EXPECT_EQ(l.headerLost, *shape.headerLost);
        }

        const bd::SecondReadOfRing grown = compareWith(l.before, l.after);
        EXPECT_EQ(verdictOf(grown), Verdict::Grown);
        EXPECT_TRUE(grown.later == l.after) << "the later read is not the ring as the instrument holds it";
        EXPECT_EQ(grown.firstHoldsMore, l.headerLost);
        EXPECT_EQ(bd::FindIntervalTrendRange(grown.later, grown.laterRing),
                  bd::FindIntervalTrendRange(l.after));

        // One byte the line changed in the second read, or in the first, wherever it is read twice and
        // not written by the instrument meanwhile.
        const bd::RingInHand read = bd::RingInHandOf(l.before);
        const std::vector<int> blocks = bd::IntervalBlocksToReadAgain(read.image, read.ring, read.range);
        const auto written = [&](qint32 at) {
            return l.after[at] != l.before[at] && quint8(l.after[at]) != 0xFF;
        };
        std::vector<qint32> offsets;
        for (qint32 off = 0; off < bd::kBlockSize - 2; off += 61) offsets.push_back(off);
        offsets.insert(offsets.end(), {bd::kBlockSize - 2, bd::kBlockSize - 1});
        int tried = 0;
        for (int block : blocks)
            for (qint32 off : offsets) {
                const qint32 at = block * bd::kBlockSize + off;
                if (written(at)) continue;
                SCOPED_TRACE("byte at " + std::to_string(at));
                std::vector<QByteArray> second;
                for (int b : blocks) second.push_back(l.after.mid(b * bd::kBlockSize, bd::kBlockSize));
                QByteArray& changedBlock =
                    second[size_t(std::find(blocks.begin(), blocks.end(), block) - blocks.begin())];
                changedBlock[off] = char(quint8(changedBlock[off]) ^ 0x5A);
                EXPECT_EQ(
                    verdictOf(bd::CompareSecondReads(read.image, read.ring, read.range, blocks, second)),
                    Verdict::Changed)
                    << "in the second read";
                QByteArray first = l.before;
                first[at] = char(quint8(first[at]) ^ 0x5A);
                // Where the changed first read still reads it again (elsewhere it is read once), and not in
                // the page the instrument erased meanwhile (read once: the later read shows what it wrote).
                const bd::RingInHand changed = bd::RingInHandOf(first);
                if (at - at % bd::kPageSize != l.begun &&
                    holds(bd::IntervalBlocksToReadAgain(changed.image, changed.ring, changed.range), at)) {
                    EXPECT_EQ(verdictOf(compareWith(first, l.after)), Verdict::Changed)
                        << "in the first read";
                }
                ++tried;
            }
        EXPECT_GT(tried, 20);
    }
}

}  // namespace
