#include "core/IntervalLogNumbers.h"

namespace modBinaryDump {

namespace {

// From the number `a` to `b` the count goes on as an instrument writes it: by one (round 65535 to 0),
// or starting again at 0 (the instrument's count reset).
bool countsOn(quint16 a, quint16 b) {
    return b == quint16(a + 1) || b == 0;
}

// One changed byte makes `read` of `was`.
bool oneByteOff(quint16 read, quint16 was) {
    const quint16 d = read ^ was;
    return d != 0 && ((d & 0xFF00) == 0 || (d & 0x00FF) == 0);
}

void addOnce(std::vector<size_t>& to, size_t k) {
    if (std::find(to.begin(), to.end(), k) == to.end()) to.push_back(k);
}

// The steps from each header of a ring written round to the next, read with the number of the header
// `h` taken as `v`.
class RoundSteps {
public:
    explicit RoundSteps(const std::vector<quint16>& numbers) : m_no(numbers), m_m(numbers.size()) {}
    size_t size() const { return m_m; }
    size_t next(size_t k) const { return (k + 1) % m_m; }
    size_t before(size_t k) const { return (k + m_m - 1) % m_m; }
    // The step from `k` on goes on by one (no seam there), or counts on as an instrument writes it.
    bool byOne(size_t k, size_t h, quint16 v) const {
        return numberOf(next(k), h, v) == quint16(numberOf(k, h, v) + 1);
    }
    bool writes(size_t k, size_t h, quint16 v) const {
        return countsOn(numberOf(k, h, v), numberOf(next(k), h, v));
    }

private:
    quint16 numberOf(size_t k, size_t h, quint16 v) const { return k == h ? v : m_no[k]; }
    const std::vector<quint16>& m_no;
    size_t m_m;
};

}  // namespace

LogNumbers ReadRoundLogNumbers(const std::vector<quint16>& numbers) {
    const RoundSteps steps(numbers);
    const size_t m = steps.size();
    LogNumbers n;
    if (m == 0) return n;
    // The steps that do not go on by one (the seam among them), and of those the ones no instrument
    // writes (neither by one nor starting again at 0).
    std::vector<size_t> breaks, bad;
    for (size_t k = 0; k < m; ++k) {
        if (numbers[steps.next(k)] == quint16(numbers[k] + 1)) continue;
        breaks.push_back(k);
        if (numbers[steps.next(k)] != 0) bad.push_back(k);
    }
    // As written: the seam is the one step no instrument writes, or, with none, the one that starts
    // again (a count reset at the oldest surviving log is the seam too).
    if (bad.size() == 1) {
        n.seam = bad.front();
        return n;
    }
    if (bad.empty()) {
        if (breaks.size() == 1)
            n.seam = breaks.front();
        else
            n.candidates = breaks;
        if (breaks.empty())
            for (size_t k = 0; k < m; ++k) n.candidates.push_back(k);
        return n;
    }
    // One header's number with one byte changed, read as written (save at the seam): each such reading
    // names its header and places the seam. Of two logs alone either number could be the other's.
    std::vector<size_t> seams;
    if (m >= 3) {
        for (size_t h = 0; h < m; ++h) {
            const size_t into = steps.before(h);
            std::vector<size_t> others;
            for (size_t k : bad)
                if (k != into && k != h) others.push_back(k);
            if (others.size() > 1) continue;
            const quint16 values[] = {quint16(numbers[into] + 1), 0, quint16(numbers[steps.next(h)] - 1)};
            for (quint16 v : values) {
                if (!oneByteOff(numbers[h], v)) continue;
                // The seam: a step that does not go on by one, every other step as written; a 0 read
                // as a count starting again starts one (the next is 1), unless the seam follows it.
                const auto seamAt = [&](size_t s) {
                    if (steps.byOne(s, h, v)) return false;
                    for (size_t k : {into, h})
                        if (k != s && !steps.writes(k, h, v)) return false;
                    if (v == 0 && h != s && !steps.byOne(h, h, v)) return false;
                    return others.empty() || others.front() == s;
                };
                std::vector<size_t> tried = {into, h};
                if (!others.empty()) tried = others;
                for (size_t k : breaks) tried.push_back(k);
                bool found = false;
                for (size_t s : tried) {
                    if (!seamAt(s)) continue;
                    addOnce(seams, s);
                    found = true;
                }
                if (found) addOnce(n.outOfCount, h);
            }
        }
    }
    if (seams.empty()) {
        n.candidates = breaks;
        return n;
    }
    if (seams.size() == 1)
        n.seam = seams.front();
    else
        n.candidates = seams;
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
    // From the header i to the next the numbers are read (no damage between), and count on as written
    // or not.
    const auto read = [&](size_t i) { return !afterDamage[i + 1]; };
    const auto writes = [&](size_t i) { return read(i) && countsOn(no[i], no[i + 1]); };
    const auto breaks = [&](size_t i) { return read(i) && !countsOn(no[i], no[i + 1]); };
    // The number of the header h had one byte changed from one that the count before it explains.
    const auto offFromBefore = [&](size_t h) {
        return oneByteOff(no[h], quint16(no[h - 1] + 1)) || oneByteOff(no[h], 0);
    };
    std::vector<size_t> off;
    if (m == 2 && breaks(0)) {
        if (oneByteOff(no[0], quint16(no[1] - 1))) off.push_back(at[0]);
        if (offFromBefore(1)) off.push_back(at[1]);
        return off;
    }
    if (m < 3) return off;
    for (size_t h = 0; h < m; ++h) {
        bool alone = false;
        if (h == 0) {
            alone = breaks(0) && writes(1) && oneByteOff(no[0], quint16(no[1] - 1));
        } else if (h == m - 1) {
            alone = breaks(m - 2) && writes(m - 3) && offFromBefore(h);
        } else if (read(h - 1) && read(h) && (breaks(h - 1) || breaks(h))) {
            // Its number taken as the count before it explains (on by one, or starting again, then on
            // from 0) makes the count on to the next as written.
            alone =
                (oneByteOff(no[h], quint16(no[h - 1] + 1)) && countsOn(quint16(no[h - 1] + 1), no[h + 1])) ||
                (oneByteOff(no[h], 0) && no[h + 1] == 1);
        }
        if (alone) off.push_back(at[h]);
    }
    return off;
}

}  // namespace modBinaryDump
