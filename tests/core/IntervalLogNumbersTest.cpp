// The log numbers as a witness, alone: what the numbers of a ring's headers say of its seam and of a
// header whose number changed, in a ring written round and in one with a blank page. Each case is the
// numbers an instrument writes (one by one, round 65535 to 0, or starting again at 0 where its count was
// reset), then changed as the case says.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/IntervalLogNumbers.h"

namespace bd = modBinaryDump;

namespace {

std::vector<size_t> sorted(std::vector<size_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct RoundCase {
    std::string name;
    std::vector<quint16> numbers;  // in ring order, from any header
    std::optional<size_t> seam;
    std::vector<size_t> candidates;
    std::vector<size_t> outOfCount;
};

class RoundLogNumbers : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundLogNumbers, TellTheSeamAndNameAChangedNumber) {
    const RoundCase& c = GetParam();
    const bd::LogNumbers n = bd::ReadRoundLogNumbers(c.numbers);
    EXPECT_EQ(n.seam, c.seam);
    EXPECT_EQ(sorted(n.candidates), sorted(c.candidates));
    EXPECT_EQ(sorted(n.outOfCount), sorted(c.outOfCount));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundLogNumbers,
    testing::Values(
        RoundCase{"Sound", {103, 104, 105, 100, 101, 102}, 2, {}, {}},
        RoundCase{"SoundRoundTheirCount", {65534, 65535, 0, 1, 65531, 65532, 65533}, 3, {}, {}},
        // A count that starts again at 0 is as written: with the newest log, after the oldest, in the
        // middle, from 300 (0 differs from 302 in both bytes), and at the oldest surviving log.
        RoundCase{"StartsAgainWithTheNewest", {100, 101, 102, 0}, 3, {}, {}},
        RoundCase{"StartsAgainAfterTheOldest", {100, 0, 1, 2}, 3, {}, {}},
        RoundCase{"StartsAgainInTheMiddle", {100, 101, 0, 1, 2}, 4, {}, {}},
        RoundCase{"StartsAgainFrom300", {300, 301, 0}, 2, {}, {}},
        RoundCase{"StartsAgainAtTheOldest", {0, 1, 2, 3}, 3, {}, {}},
        RoundCase{"OneChangedInTheMiddle", {100, 101, 0x0166, 103, 104, 105}, 5, {}, {2}},
        RoundCase{"OneChangedAfterACountStartedAgain", {100, 101, 0, 1, 0x0102, 3, 4}, 6, {}, {4}},
        RoundCase{"TheSecondNewestChanged", {100, 101, 102, 103, 0xFF68, 105}, 5, {}, {4}},
        // Next to the seam the numbers cannot tell whether the newest's number changed or the
        // oldest's, where one changed byte makes either: the seam is on either side of that header.
        RoundCase{"TheNewestChanged", {100, 101, 102, 103, 104, 0x005A}, std::nullopt, {4, 5}, {5}},
        RoundCase{"TheOldestChanged", {0x0070, 101, 102, 103, 104, 105}, std::nullopt, {5, 0}, {0}},
        // Where only one of the two takes a single changed byte, the numbers tell.
        RoundCase{"TheNewestsHighByteChanged", {100, 101, 102, 103, 104, 0x0169}, 5, {}, {5}},
        RoundCase{"TheOldestsHighByteChanged", {0xFF64, 101, 102, 103, 104, 105}, 5, {}, {0}},
        RoundCase{"TheNewestChangedAfterACountStartedAgain", {100, 0, 1, 2, 0x0103}, 4, {}, {4}},
        // 1 2 255 4: 255 changed from 3 (seam after 4), or 4 from 0, a count started again (seam after 2).
        RoundCase{"EitherOfTwoChanged", {1, 2, 0x00FF, 4}, std::nullopt, {1, 3}, {2, 3}},
        // 1 2 65535 4: 65535 is no one changed byte of 3, so 4 changed from 0.
        RoundCase{"OnlyOneOfTwoByOneByte", {1, 2, 65535, 4}, 1, {}, {3}},
        RoundCase{"TwoStretchesOfCount", {100, 101, 500, 501, 102, 103}, std::nullopt, {1, 3, 5}, {}}),
    [](const testing::TestParamInfo<RoundCase>& info) { return info.param.name; });

struct LineCase {
    std::string name;
    std::vector<std::optional<quint16>> numbers;  // in walk order; nothing: damage between them
    std::vector<size_t> outOfCount;
};

class LineLogNumbers : public testing::TestWithParam<LineCase> {};

TEST_P(LineLogNumbers, NameTheHeadersOutOfCount) {
    const LineCase& c = GetParam();
    EXPECT_EQ(sorted(bd::LineLogNumbersOutOfCount(c.numbers)), sorted(c.outOfCount));
}

constexpr std::nullopt_t kDamage = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLogNumbers,
    testing::Values(LineCase{"Sound", {0x64, 0x65, 0x66, 0x67}, {}},
                    LineCase{"SoundRoundTheirCount", {65534, 65535, 0, 1}, {}},
                    LineCase{"OneLog", {0x0166}, {}},
                    LineCase{"TheMiddleChanged", {0x64, 0x65, 0x0166, 0x67, 0x68}, {2}},
                    LineCase{"TheOldestChanged", {0x0165, 0x66, 0x67}, {0}},
                    LineCase{"TheNewestChanged", {0x65, 0x66, 0xFF67}, {2}},
                    LineCase{"TheOldestOfTwoChanged", {0x0166, 0x67}, {0, 1}},
                    LineCase{"TheNewestOfTwoChanged", {0x66, 0xFF67}, {0, 1}},
                    // Damage may hide a header (its mark changed): across it the numbers tell nothing.
                    LineCase{"TheOldestBeforeDamage", {100, kDamage, 102, 103}, {}},
                    LineCase{"TheNewestAfterDamage", {100, 101, kDamage, 103}, {}},
                    LineCase{"TwoAcrossDamage", {100, kDamage, 102}, {}},
                    LineCase{"ChangedAwayFromDamage", {100, kDamage, 102, 0x0167, 104}, {3}},
                    // A count that starts again at 0 names nobody: with the newest log, after the
                    // oldest, in the middle, from 300 (0 differs from 303 in both bytes).
                    LineCase{"StartsAgainWithTheNewest", {111, 112, 113, 0}, {}},
                    LineCase{"StartsAgainAfterTheOldest", {100, 0, 1, 2}, {}},
                    LineCase{"StartsAgainInTheMiddle", {100, 101, 102, 0, 1, 2}, {}},
                    LineCase{"StartsAgainFrom300", {300, 301, 302, 0}, {}},
                    LineCase{"TwoStartingAgain", {300, 0}, {}},
                    // A 0 after which the count does not start again, a 0 changed where it started again.
                    LineCase{"AZeroThatStartsNothing", {3, 4, 0, 6, 7}, {2}},
                    LineCase{"TheZeroChangedInTheMiddle", {112, 113, 0x0100, 1, 2}, {2}},
                    LineCase{"TheNewestsZeroChanged", {111, 112, 113, 0x0100}, {3}},
                    // What no one changed byte makes names nobody: a number changed in both bytes, logs
                    // numbered alike, two numbers side by side changed.
                    LineCase{"ChangedInBothBytes", {100, 101, 0x2345, 103, 104}, {}},
                    LineCase{"TwoChangedInBothBytes", {5, 300}, {}}, LineCase{"AllAlike", {0, 0, 0, 0}, {}},
                    LineCase{"TwoSideBySideChanged", {1, 2, 50, 60, 5, 6}, {}}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

}  // namespace
