#pragma once
// The log numbers of the interval ring's headers as a witness. The instrument numbers its logs one by
// one, so from the oldest log to the newest the numbers count on by one (round 65535 to 0). A number
// that breaks the count both into and out of its header is that header's damage; where the numbers
// cannot tell which of two headers changed, both are named.

#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <vector>

namespace modBinaryDump {

// What the log numbers of a ring's headers say; indices are positions in the numbers given.
struct LogNumbers {
    std::optional<size_t> seam;      // a ring written round: the newest log, where the numbers tell it
    std::vector<size_t> candidates;  // otherwise the logs that could be the newest
    // Headers whose own number breaks the count: one, or two where the numbers cannot tell which of
    // them changed.
    std::vector<size_t> outOfCount;
    bool offCount(size_t k) const {
        return std::find(outOfCount.begin(), outOfCount.end(), k) != outOfCount.end();
    }
};

// The numbers of a ring written round, in ring order from any header: they count on by one round the
// ring save after the newest log (the seam).
LogNumbers ReadRoundLogNumbers(const std::vector<quint16>& numbers);

// The numbers of a ring with a blank page, in walk order from its oldest log to its newest: they count
// on by one, not round. Nothing stands for damage between them, where a header may be hidden (one whose
// mark or kind changed, or that is not whole): across it the numbers tell nothing. The positions of the
// headers whose number breaks the count:
// - between two others, where it breaks the count into and out of it and the numbers of the two count
//   on by two across it: its own number alone changed;
// - the oldest or the newest, where the break has one side only: where the two logs beside it count on
//   by one, the end's number alone breaks the count of the rest;
// - two logs alone that do not count on: the numbers cannot tell which changed, so both.
// Anything else (a count that starts again) names nobody, as it takes more than one changed number.
std::vector<size_t> LineLogNumbersOutOfCount(const std::vector<std::optional<quint16>>& numbers);

}  // namespace modBinaryDump
