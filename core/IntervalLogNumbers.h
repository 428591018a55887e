#pragma once
// The log numbers of the interval ring's headers as a witness. The instrument numbers its logs one by
// one, so from the oldest log to the newest the numbers count on by one (round 65535 to 0), or start
// again at 0 where its count was reset. A number is named only where one changed byte of it explains
// the numbers read and no count starting again does; where the numbers cannot tell which of two headers
// changed, both are named.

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

// The numbers of a ring written round, in ring order from any header: they count on round the ring
// save after the newest log (the seam), which is a step that does not go on by one. Where one header's
// number, one byte of it changed, would make them so, that header is out of count and the seam where
// that reading puts it; where such readings place the seam apart, they are the candidates.
LogNumbers ReadRoundLogNumbers(const std::vector<quint16>& numbers);

// The numbers of a ring with a blank page, in walk order from its oldest log to its newest: they count
// on, not round. Nothing stands for damage between them, where a header may be hidden (one whose mark
// or kind changed, or that is not whole): across it the numbers tell nothing. The positions of the
// headers whose number breaks the count, one byte of it changed from a number that counts on:
// - between two others, where that number counts on from the one before and to the one after;
// - the oldest or the newest, where the break has one side only: where the two logs beside it count on,
//   the end's number alone breaks the count of the rest;
// - two logs alone that do not count on: each whose number one changed byte makes of one counting on
//   from (or to) the other's, as the numbers cannot tell which changed.
// A count that starts again at 0 (at either end or in the middle) names nobody, nor does anything that
// takes more than one changed byte.
std::vector<size_t> LineLogNumbersOutOfCount(const std::vector<std::optional<quint16>>& numbers);

}  // namespace modBinaryDump
