#include "core/IntervalRing.h"

#include <algorithm>
#include <utility>

#include "core/IntervalLogNumbers.h"
#include "core/IntervalRingSamples.h"

namespace modBinaryDump {

namespace {

qint32 pageOf(qint32 address) {
    return address - address % kPageSize;
}

// ---- The rings with a blank page: headers from the decode

// The first unit of the ring's decode, from the page `fromPage` up to the address `to`, that is a log
// header (with damagedToo: a header whose mark or kind byte changed), or -1.
qint32 firstHeaderUnit(const std::vector<RingUnit>& units, qint32 fromPage, qint32 to, bool damagedToo) {
    const auto from = std::lower_bound(units.begin(), units.end(), fromPage,
                                       [](const RingUnit& u, qint32 at) { return u.at < at; });
    for (auto u = from; u != units.end() && u->at <= to; ++u)
        if (u->unit == IntervalUnit::Header || (damagedToo && u->unit == IntervalUnit::DamagedHeader))
            return u->at;
    return -1;
}

// ---- The seam of a ring written round

void keep(std::vector<qint32>& kept, qint32 header) {
    if (std::find(kept.begin(), kept.end(), header) == kept.end()) kept.push_back(header);
}

// The headers' log numbers in ring order.
std::vector<quint16> logNumbersOf(const std::vector<RingHeader>& headers) {
    std::vector<quint16> numbers;
    for (const RingHeader& h : headers) numbers.push_back(h.stamp.logNo);
    return numbers;
}

// The witnesses of a ring written round, each read once: its headers, the stretch from each to the
// next, the stops its structure shows and what the log numbers say.
struct Witnesses {
    const DecodedRing& ring;
    std::vector<RingHeader> headers;
    std::vector<Stretch> stretches{};
    std::vector<size_t> stopped{};  // the stretches that show a stop
    size_t stops = 0;
    LogNumbers numbers{};
    size_t after(size_t k) const { return (k + 1) % headers.size(); }
    const RingUnit& unitOf(size_t trailer) const { return ring.units[trailer]; }
};

Witnesses witnessesOf(const DecodedRing& ring) {
    Witnesses w{ring, RingHeaders(ring)};
    const std::vector<RingHeader>& headers = w.headers;
    const size_t m = headers.size();
    for (size_t k = 0; k < m; ++k) {
        w.stretches.push_back(
            StretchOf(ring, headers[k].unit, headers[w.after(k)].unit, headers[k].stamp.gases));
        if (!w.stretches[k].stops.empty()) w.stopped.push_back(k);
        w.stops += w.stretches[k].stops.size();
    }
    if (m > 0) w.numbers = ReadRoundLogNumbers(logNumbersOf(headers));
    return w;
}

// Where the log `k` ends were it the newest, by its own stretch.
End ownEnd(const Witnesses& w, size_t k) {
    const Stretch& s = w.stretches[k];
    if (s.stops.size() > 1) return End{};
    if (s.stops.size() == 1) return EndAtStop(s.stops.front());
    return EndWithoutStop(w.ring, s, w.headers[k].stamp, w.ring.units[w.headers[w.after(k)].unit]);
}

// A trailer in its header's page is its log's own whoever is the newest.
bool endsInItsHeadersPage(const Witnesses& w, size_t k) {
    const Stretch& s = w.stretches[k];
    return s.stops.empty() && !s.otherLogBegins && s.trailer >= 0 &&
           pageOf(w.unitOf(size_t(s.trailer)).at) == s.pages.front();
}

// Where the numbers leave two logs that could be the newest, the two sides of a header whose number
// one changed byte moved, a log whose own number counts on ends at its own trailer whichever of them is
// the newest: where its trailer ends it were it the newest, and where a trailer its gases, dates and
// samples confirm as its own has the next header after it in its page (the newest never reached a later
// header in its own last page, so it is not the newest).
bool endsWhicheverIsNewest(const Witnesses& w, size_t k) {
    if (endsInItsHeadersPage(w, k)) return true;
    const Stretch& s = w.stretches[k];
    if (w.numbers.outOfCount.empty() || w.numbers.offCount(k) || !s.stops.empty() || s.otherLogBegins ||
        s.trailer < 0)
        return false;
    if (s.trailerMeetsNext) return TrailerConfirmed(w.ring, s, w.headers[k].stamp);
    return ownEnd(w, k).end == NewestEnd::Trailer;
}

// The newest log and where it ends.
struct Newest {
    size_t log = 0;
    End end;
    bool told = false;  // the numbers and the structure agree where it ends
};

// The newest log by the ring's structure and the log numbers; where they disagree, or nothing tells,
// the logs in question are kept (and the stops in dispute named) in `seam`.
Newest newestOf(const Witnesses& w, RingSeam& seam) {
    const LogNumbers& numbers = w.numbers;
    Newest n;
    if (w.stops == 1 && (!numbers.seam || *numbers.seam == w.stopped.front())) {
        // The structure tells, and the numbers agree or cannot tell.
        n.log = w.stopped.front();
        n.end = EndAtStop(w.stretches[n.log].stops.front());
        n.told = numbers.seam.has_value();
    } else if (w.stops == 0 && numbers.seam) {
        n.log = *numbers.seam;
        n.end = ownEnd(w, n.log);
        // A trailer in its header's page, which was erased as the log began, is its own.
        const Stretch& s = w.stretches[n.log];
        n.told = n.end.end == NewestEnd::Trailer && !s.trailerMeetsNext &&
                 pageOf(w.unitOf(size_t(s.trailer)).at) == s.pages.front();
    } else if (w.stops == 0) {
        // Nothing tells which log is the newest: each that could be is kept, unless it ends the same
        // whichever it is. The walk begins after the latest dated of them.
        n.log = numbers.candidates.front();
        for (size_t k : numbers.candidates) {
            if (!endsWhicheverIsNewest(w, k)) keep(seam.kept, w.headers[k].stamp.at);
            if (IsNewerLog(w.headers[k].stamp, w.headers[n.log].stamp)) n.log = k;
        }
        if (endsWhicheverIsNewest(w, n.log)) n.end = {NewestEnd::Trailer};
    } else {
        // The witnesses disagree: every log the structure would end is named and kept, and so is the
        // newest by its numbers unless its own end is certain. Where the structure stops the log right
        // before it instead, its own number is what may have changed (a byte that makes the count go on
        // across the true seam, so that the oldest reads as the newest): stored, it would keep a number
        // the instrument never wrote, which no later read mends.
        n.log = numbers.seam ? *numbers.seam : w.stopped.front();
        for (size_t k : w.stopped) {
            if (numbers.seam && k == n.log && w.stretches[k].stops.size() == 1) continue;
            keep(seam.kept, w.headers[k].stamp.at);
            for (const Stop& s : w.stretches[k].stops) seam.disputed.push_back(s.at);
        }
        if (numbers.seam) n.end = ownEnd(w, n.log);
        const auto stopsBefore = [&](size_t k) { return w.after(k) == n.log; };
        if (numbers.seam && w.stretches[n.log].stops.empty() &&
            std::any_of(w.stopped.begin(), w.stopped.end(), stopsBefore))
            keep(seam.kept, w.headers[n.log].stamp.at);
    }
    return n;
}

// Where the log numbers and the ring's structure agree on a log's end, it is stored as the instrument
// wrote it, its dates included (a clock set while it ran, or set back or reset as the power came back
// after it, is no damage). The newest, ended as both say. Any other where both place the seam at one
// stop after the newest, so that no trailer elsewhere is the overwritten log's: it ends before the next
// header with no stop between (at its trailer, or without one where the next header begins), and the
// numbers count on from it to the next header, neither of them a number off the count. Where the
// structure shows no stop, the numbers alone place the seam; a log beside it with a trailer is asked its
// dates, one that lost its power (no trailer) ends where the next header begins. The bytes these
// decisions rest on are read twice by the download, which stores nothing of a ring the line changed:
// what reaches this reading is what the instrument holds, never a guess at one changed byte.
class EndsTold {
public:
    EndsTold(const Witnesses& w, const Newest& newest)
        : m_w(w),
          m_newest(newest),
          m_seamLocated(w.stops == 1 && w.numbers.seam && *w.numbers.seam == w.stopped.front()),
          m_seamNumbered(w.stops == 0 && w.numbers.seam) {}

    // A log other than the newest that ends before the next header where the numbers and the structure
    // place the seam, neither of its numbers off the count.
    bool byNumbers(size_t k) const {
        const Stretch& s = m_w.stretches[k];
        const bool nextToOff = m_w.numbers.offCount(k) || m_w.numbers.offCount(m_w.after(k));
        return k != m_newest.log && (m_seamLocated || m_seamNumbered) && !nextToOff && s.stops.empty() &&
               !s.otherLogBegins;
    }

    bool operator()(size_t k) const {
        if (k == m_newest.log) return m_newest.told;
        const bool nextToSeam = m_w.after(k) == m_newest.log || k == m_w.after(m_newest.log);
        if (!byNumbers(k)) return false;
        if (!m_seamNumbered || !nextToSeam) return true;
        return m_w.stretches[k].trailer < 0;
    }

private:
    const Witnesses& m_w;
    const Newest& m_newest;
    const bool m_seamLocated, m_seamNumbered;
};

// Whether the end of log `k` is in question. Every log is checked, the newest too where its trailer
// ends it. A trailer of a gas its log does not list is another log's. Where its end is left open, its
// dates are asked (the newest's samples too, where they were the last witness of its end): a trailer
// dated outside its log's span is another log's, and a log without one that runs into a header dated
// before its own last sample holds another log's records. A log without its trailer whose end the
// numbers and the structure tell ends where the next header begins (its power lost), however the
// clock was set as it came back: the next header's own checks are the walk's.
bool endInQuestion(const Witnesses& w, const Newest& newest, const EndsTold& told, size_t k) {
    const Stretch& s = w.stretches[k];
    if (k == newest.log && newest.end.end != NewestEnd::Trailer) return false;
    const IntervalHeaderStamp& log = w.headers[k].stamp;
    if (s.trailer < 0)
        return k != newest.log && s.stops.empty() && !s.otherLogBegins && !told(k) &&
               NextBegunBeforeItsEnd(log, w.headers[w.after(k)].stamp, s.sampleCount());
    const RingTrailerFields& trailer = w.ring.trailer(w.unitOf(size_t(s.trailer)));
    if (told(k)) return TrailerOfUnlistedGas(trailer, log.gases);
    if (TrailerFit(trailer, log, s.sampleCount()) != Fit::Alien) return false;
    // Beside a seam the numbers alone place, the trailer would be another log's only where one changed
    // number moved the seam by a log: the samples up to it would then be another log's too. A clock
    // set while the log ran denies its dates alone.
    return !told.byNumbers(k) || TrailerOfUnlistedGas(trailer, log.gases) ||
           !SamplesAgreeWithTrailer(w.ring, s.header, size_t(s.trailer), log.gases);
}

bool isKept(const RingSeam& seam, qint32 header) {
    return std::find(seam.kept.begin(), seam.kept.end(), header) != seam.kept.end();
}

// Of every log the walk reads, whether its gases' counts break the count rule up to its end: the newest
// stopped without its trailer up to where the overwritten tail begins.
void countsApartToTheirEnds(const Witnesses& w, const Newest& newest, RingSeam& seam) {
    for (size_t k = 0; k < w.headers.size(); ++k) {
        const qint32 at = w.headers[k].stamp.at;
        if (isKept(seam, at)) continue;
        if (k == newest.log && newest.end.end == NewestEnd::Unknown) continue;
        const qint32 stop = k == newest.log && newest.end.end == NewestEnd::Stopped ? newest.end.tail : -1;
        if (CountsApartToItsEnd(w.ring, w.headers[k].unit, w.headers[k].stamp, stop))
            seam.countsApart.push_back(at);
    }
}

// A ring with no blank page has been written round: its oldest surviving log is the one whose
// header follows the newest log's, and the walk goes from there round the ring back to it. What lies
// between the newest log's end and that header is the tail of the log the newest wrote over.
RingRange fullIntervalRing(const DecodedRing& ring) {
    const RingSeam seam = SettleRingSeam(ring);
    // No header to go by: the walk reads the ring from its start and names what it finds.
    if (seam.newest < 0) return RingRange{kIntervalStart, kIntervalLastPage - kPageSize, 1};
    // From the oldest header round the ring's end; the page that holds it is read again at the end,
    // up to it, as the newest log may end there. Starting at 40000h the walk wraps back to it.
    RingRange r{seam.oldest, pageOf(seam.oldest) - kPageSize, 3, seam.newest, seam.end, seam.tail};
    r.kept = seam.kept;
    r.disputed = seam.disputed;
    r.countsApart = seam.countsApart;
    r.outOfCount = seam.outOfCount;
    return r;
}

}  // namespace

qint32 NextRingPage(qint32 page) {
    return page == kIntervalLastPage ? kIntervalStart : page + kPageSize;
}

qint32 PreviousRingPage(qint32 page) {
    return page == kIntervalStart ? kIntervalLastPage : page - kPageSize;
}

std::optional<IntervalHeaderStamp> IntervalHeaderStampAt(QByteArrayView image, qint32 at) {
    if (at < 0 || at >= image.size()) return std::nullopt;
    // A header lies whole in its page.
    const qint32 pageStart = pageOf(at);
    const QByteArrayView page =
        image.sliced(pageStart, std::min<qsizetype>(kPageSize, image.size() - pageStart));
    const RingHeaderFields header = HeaderFieldsAt(page, at - pageStart);
    if (!header.sound) return std::nullopt;
    return StampOf(header, at);
}

bool IsNewerLog(const IntervalHeaderStamp& a, const IntervalHeaderStamp& b) {
    if (a.date != b.date) return a.date > b.date;
    // The log number counts on round 65535 to 0: the later of two is less than half the count on.
    return qint16(quint16(a.logNo - b.logNo)) > 0;
}

RingSeam SettleRingSeam(const DecodedRing& ring) {
    RingSeam seam;
    const Witnesses w = witnessesOf(ring);
    if (w.headers.empty()) return seam;
    Newest newest = newestOf(w, seam);
    const EndsTold told(w, newest);
    for (size_t k = 0; k < w.headers.size(); ++k)
        if (endInQuestion(w, newest, told, k)) keep(seam.kept, w.headers[k].stamp.at);
    const qint32 newestAt = w.headers[newest.log].stamp.at;
    if (isKept(seam, newestAt)) newest.end = {};
    if (newest.end.end == NewestEnd::Unknown) keep(seam.kept, newestAt);
    countsApartToTheirEnds(w, newest, seam);
    seam.newest = newestAt;
    seam.oldest = w.headers[w.after(newest.log)].stamp.at;
    seam.end = newest.end.end;
    seam.tail = newest.end.tail;
    for (size_t k : w.numbers.outOfCount) seam.outOfCount.push_back(w.headers[k].stamp.at);
    return seam;
}

namespace {

// The logs of a ring with a blank page whose gases' counts break the count rule (a full ring's come with
// its seam).
void logsWithCountsApart(const DecodedRing& ring, RingRange& r) {
    for (const RingHeader& h : RingHeaders(ring))
        if (CountsApartToItsEnd(ring, h.unit, h.stamp)) r.countsApart.push_back(h.stamp.at);
}

// Where the walk of a ring with a blank page starts and ends.
RingRange ringWithBlankPage(QByteArrayView image, const std::vector<RingUnit>& units, qint32 top,
                            qint32 low) {
    const qint32 first = kIntervalStart;
    const qint32 lastPage = kIntervalLastPage;
    const qint32 step = kPageSize;
    if (top < first) return RingRange{first, first, 0};

    // Pages in use after the gap are the ring written round past its end: the walk starts at their
    // first header, found wherever damage before it left the grid, or else at a header whose mark or
    // kind byte changed, which it names.
    qint32 wrapped = firstHeaderUnit(units, low + step, top + step - 1, false);
    if (wrapped == -1) wrapped = firstHeaderUnit(units, low + step, top + step - 1, true);
    if (wrapped != -1)
        return low == first ? RingRange{wrapped, lastPage - step, 2} : RingRange{wrapped, low - step, 3};
    // Pages in use after a blank first page with no header among them: what stands there is damaged,
    // and the walk reads it to name it rather than calling the ring empty.
    if (low == first) {
        qint32 used = low + step;
        while (IsBlankPage(image, used)) used += step;
        return RingRange{used, lastPage - step, 2};
    }
    // Written from the ring's start: the walk begins there, so whatever stands before the first whole
    // header (a header whose mark changed, records of no log) is named, never taken for an empty ring.
    return RingRange{first, low - step, 1};
}

// The headers of a ring with a blank page whose log number breaks the count, from the headers in walk
// order: from the range's start to the ring's end and, wrapped, on from 40000h up to its blank gap.
std::vector<qint32> logNumbersOutOfCount(const DecodedRing& ring, const RingRange& r) {
    const qint32 gap = r.end + kPageSize;  // the walk's last page is the one before
    const auto walked = [&](qint32 at) {
        return r.mode == 1 ? at < gap : at >= r.start || (r.mode == 3 && at < gap);
    };
    // The headers' numbers, and nothing for damage, which may hide a header (one whose mark or kind
    // changed, or that is not whole).
    std::vector<qint32> headers;
    std::vector<std::optional<quint16>> numbers;
    for (const RingUnit& u : ring.units) {
        const bool damage = u.unit == IntervalUnit::DamagedHeader || u.unit == IntervalUnit::Damaged ||
                            u.unit == IntervalUnit::DamagedRecord;
        if ((u.unit != IntervalUnit::Header && !damage) || !walked(u.at)) continue;
        const bool sound = u.unit == IntervalUnit::Header && ring.header(u).sound;
        headers.push_back(u.at);
        numbers.push_back(sound ? std::optional(ring.header(u).logNo) : std::nullopt);
    }
    // In walk order: those past the ring's end last.
    const auto past =
        size_t(std::find_if(headers.begin(), headers.end(), [&](qint32 at) { return at >= r.start; }) -
               headers.begin());
    std::rotate(headers.begin(), headers.begin() + qsizetype(past), headers.end());
    std::rotate(numbers.begin(), numbers.begin() + qsizetype(past), numbers.end());
    std::vector<qint32> off;
    for (size_t k : LineLogNumbersOutOfCount(numbers)) off.push_back(headers[k]);
    return off;
}

}  // namespace

RingRange FindIntervalTrendRange(QByteArrayView image) {
    return FindIntervalTrendRange(image, DecodeRing(image));
}

RingRange FindIntervalTrendRange(QByteArrayView image, const DecodedRing& ring) {
    const auto [top, low] = FindRingEnds(image, kIntervalStart, kIntervalLastPage, kPageSize, IsBlankPage);
    if (low > kIntervalLastPage) return fullIntervalRing(ring);
    RingRange r = ringWithBlankPage(image, ring.units, top, low);
    if (r.mode != 0) {
        logsWithCountsApart(ring, r);
        r.outOfCount = logNumbersOutOfCount(ring, r);
    }
    return r;
}

RingInHand RingInHandOf(QByteArray image) {
    DecodedRing ring = DecodeRing(image);
    return RingInHandOf(std::move(image), std::move(ring));
}

RingInHand RingInHandOf(QByteArray image, DecodedRing ring) {
    RingRange range = FindIntervalTrendRange(image, ring);
    return RingInHand{std::move(image), std::move(ring), std::move(range)};
}

RingRange FindIntervalTrendRange(const QString& path) {
    return FindIntervalTrendRange(QByteArrayView(LoadDumpOrEmpty(path)));
}

bool NextDumpPage(QByteArrayView image, int& mode, qint32 end, qint32& pos, int& idx, int count,
                  QByteArray& bytes, int& blank) {
    bool more = true;
    if (mode == 3) {
        pos = NextRingPage(pos - pos % kPageSize);
        if (pos == kIntervalStart) mode = -1;  // round the ring's end: from here on a linear walk
    } else if (pos > end) {
        more = false;
    } else {
        pos += kPageSize;
    }
    idx = 0;
    bytes = count > 0 ? ReadDumpBytes(image, pos, count) : QByteArray();
    if (IsBlankPage(image, pos)) {
        if (++blank >= 3) more = false;
    } else {
        blank = 0;
    }
    return more;
}

}  // namespace modBinaryDump
