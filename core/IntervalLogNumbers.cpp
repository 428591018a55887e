#include "core/IntervalLogNumbers.h"

namespace modBinaryDump {

namespace {

// The count goes on by one from the number `k` to the one after it, round.
bool countsOn(const std::vector<quint16>& numbers, size_t k) {
    const size_t m = numbers.size();
    return numbers[(k + 1) % m] == quint16(numbers[k] + 1);
}

// The headers whose number breaks the count into and out of them whose neighbours' numbers bridge them
// by two: the number of each could alone have changed.
std::vector<size_t> bridgedByTwo(const std::vector<quint16>& numbers, const std::vector<size_t>& both) {
    const size_t m = numbers.size();
    std::vector<size_t> off;
    for (size_t h : both)
        if (numbers[(h + 1) % m] == quint16(numbers[(h + m - 1) % m] + 2)) off.push_back(h);
    return off;
}

}  // namespace

LogNumbers ReadRoundLogNumbers(const std::vector<quint16>& numbers) {
    const size_t m = numbers.size();
    std::vector<size_t> breaks;
    for (size_t k = 0; k < m; ++k)
        if (!countsOn(numbers, k)) breaks.push_back(k);
    const auto breaksAt = [&](size_t k) {
        return std::find(breaks.begin(), breaks.end(), k) != breaks.end();
    };
    LogNumbers n;
    if (breaks.size() == 1) {
        n.seam = breaks.front();
        return n;
    }
    std::vector<size_t> both;
    if (m >= 3)
        for (size_t k = 0; k < m; ++k)
            if (breaksAt((k + m - 1) % m) && breaksAt(k)) both.push_back(k);
    // The seam where the header `h` alone is off the count: the break neither into nor out of it.
    const auto seamBeside = [&](size_t h) {
        std::vector<size_t> rest;
        for (size_t k : breaks)
            if (k != h && k != (h + m - 1) % m) rest.push_back(k);
        return rest;
    };
    // Next to the seam the newest's number breaks the count too: the header whose number alone is off
    // is the one whose neighbours count on by two across it, the seam the break away from it.
    if (both.size() > 1 && breaks.size() == 3) {
        const std::vector<size_t> off = bridgedByTwo(numbers, both);
        if (off.size() == 1 && seamBeside(off.front()).size() == 1) {
            n.outOfCount = off;
            n.seam = seamBeside(off.front()).front();
            return n;
        }
        // Either of two numbers could have changed: both are named, and the seam is beside either.
        if (off.size() == 2) {
            n.outOfCount = off;
            for (size_t h : off)
                for (size_t k : seamBeside(h))
                    if (std::find(n.candidates.begin(), n.candidates.end(), k) == n.candidates.end())
                        n.candidates.push_back(k);
            return n;
        }
    }
    if (both.size() == 1) {
        const size_t h = both.front(), before = (h + m - 1) % m;
        n.outOfCount = {h};
        const std::vector<size_t> rest = seamBeside(h);
        if (rest.size() == 1) {
            n.seam = rest.front();
            return n;
        }
        // Next to the seam: the oldest's number changed, or the newest's. The seam is on one side of that
        // header or the other.
        if (rest.empty()) {
            n.candidates = {before, h};
            return n;
        }
    }
    n.candidates = breaks;
    if (breaks.empty())
        for (size_t k = 0; k < m; ++k) n.candidates.push_back(k);
    return n;
}

std::vector<size_t> LineLogNumbersOutOfCount(const std::vector<std::optional<quint16>>& numbers) {
    // The headers whose number is read, their positions, and whether damage lies before each.
    std::vector<size_t> at;
    std::vector<quint16> no;
    std::vector<bool> afterDamage;
    bool damage = false;
    for (size_t k = 0; k < numbers.size(); ++k) {
        if (!numbers[k]) {
            damage = true;
            continue;
        }
        at.push_back(k);
        no.push_back(*numbers[k]);
        afterDamage.push_back(damage);
        damage = false;
    }
    const size_t m = at.size();
    // From the header i to the next the count goes on by one, or it breaks; across damage neither.
    const auto countsOn = [&](size_t i) { return !afterDamage[i + 1] && no[i + 1] == quint16(no[i] + 1); };
    const auto breaks = [&](size_t i) { return !afterDamage[i + 1] && no[i + 1] != quint16(no[i] + 1); };
    if (m == 2 && breaks(0)) return at;
    std::vector<size_t> off;
    if (m < 3) return off;
    for (size_t h = 0; h < m; ++h) {
        bool alone = false;
        if (h == 0)
            alone = breaks(0) && countsOn(1);
        else if (h == m - 1)
            alone = breaks(m - 2) && countsOn(m - 3);
        else
            alone = breaks(h - 1) && breaks(h) && no[h + 1] == quint16(no[h - 1] + 2);
        if (alone) off.push_back(at[h]);
    }
    return off;
}

}  // namespace modBinaryDump
