#include "core/IntervalRingSeam.h"

#include <QByteArray>

namespace modBinaryDump {

namespace {

// How the stretch from one header to the next ends.
enum class SpanEnd {
    Next,          // at the next header: nothing to tell
    AfterTrailer,  // units of no log follow the trailer
    Stopped,       // a page's erased rest would have held the next page's first unit
    AlienTrailer,  // a trailer dated before the log began
};

struct Span {
    SpanEnd end = SpanEnd::Next;
    qint32 at = -1;  // where what belongs to no log begins (the alien trailer)
};

qint32 nextRingPage(qint32 page) {
    return page == kIntervalLastPage ? kIntervalStart : page + kPageSize;
}

// The room the instrument wants for the unit at a page's offset 0 before writing it there: a record,
// a section's mark together with its first record, a whole trailer. 0 for none of known length.
qsizetype roomFor(const GridStep& first) {
    switch (first.unit) {
        case GridUnit::Record:
            return kIntervalRecordSize;
        case GridUnit::SectionMark:
            return kIntervalMarkSize + kIntervalRecordSize;
        case GridUnit::Trailer:
            return first.next;
        default:
            return 0;
    }
}

// A trailer with a date written before its log began is the summary of another log.
bool datedBefore(const QByteArray& page, qsizetype at, platform::OleDate start) {
    TrailerLayout t;
    if (!IntervalTrailerLayout(page, at, t)) return false;
    auto before = [&](qsizetype d) {
        const TrailerDate date = TrailerDateAt(page, d);
        return date.isDate() && date.value < start;
    };
    for (int k = 0; k < t.blocks; ++k)
        if (before(t.block(k) + 5) || before(t.block(k) + 13)) return true;
    return before(t.last);
}

// The units from the log header `log` on the pages' grids up to `nextHeader`, and how they end. A
// trailer dated before the log began tells only where nothing else does: what follows it may still
// show the seam.
Span spanOf(QByteArrayView image, const IntervalHeaderStamp& log, qint32 nextHeader) {
    qint32 page = log.at - log.at % kPageSize;
    QByteArray bytes = ReadDumpBytes(image, page, kPageSize);
    qsizetype at = IntervalGridStep(bytes, log.at - page).next;
    bool closed = false;  // a trailer passed
    qint32 alien = -1;    // the first trailer dated before the log began
    const Span untold = {};
    auto atNext = [&] { return alien < 0 ? Span{} : Span{SpanEnd::AlienTrailer, alien}; };
    for (int pages = 0; pages <= kRegionPages;) {
        if (page + at == nextHeader) return atNext();
        const GridStep step = IntervalGridStep(bytes, at);
        switch (step.unit) {
            case GridUnit::BlankRest: {
                const qsizetype rest = kPageSize - at;
                page = nextRingPage(page);
                ++pages;
                bytes = ReadDumpBytes(image, page, kPageSize);
                at = 0;
                const GridStep first = IntervalGridStep(bytes, 0);
                if (page == nextHeader || first.unit == GridUnit::Header) return atNext();
                const qsizetype room = roomFor(first);
                if (closed) return {SpanEnd::AfterTrailer, page};
                if (room > 0 && room <= rest) return {SpanEnd::Stopped, page};
                continue;
            }
            case GridUnit::Trailer:
                if (closed) return {SpanEnd::AfterTrailer, page + qint32(at)};
                if (datedBefore(bytes, at, log.date)) alien = page + qint32(at);
                closed = true;
                at = step.next;
                continue;
            case GridUnit::Record:
            case GridUnit::SectionMark:
                if (closed) return {SpanEnd::AfterTrailer, page + qint32(at)};
                at = step.next;
                continue;
            case GridUnit::Header:
            case GridUnit::Unknown:
                return untold;  // damage, which the walk names
        }
    }
    return untold;
}

bool certain(const Span& s) {
    return s.end == SpanEnd::AfterTrailer || s.end == SpanEnd::Stopped;
}

// Of the candidates, the one the log numbers show as the newest: the only one whose next header
// carries no later number. Otherwise the newest by date.
size_t newestOf(const std::vector<size_t>& candidates, const std::vector<IntervalHeaderStamp>& headers) {
    std::vector<size_t> numbered;
    for (size_t k : candidates) {
        const quint16 next = headers[(k + 1) % headers.size()].logNo;
        if (qint16(quint16(next - headers[k].logNo)) <= 0) numbered.push_back(k);
    }
    if (numbered.size() == 1) return numbered.front();
    size_t newest = candidates.front();
    for (size_t k : candidates)
        if (IsNewerLog(headers[k], headers[newest])) newest = k;
    return newest;
}

}  // namespace

RingSeam FindRingSeam(QByteArrayView image, const std::vector<IntervalHeaderStamp>& headers) {
    std::vector<Span> spans;
    for (size_t k = 0; k < headers.size(); ++k)
        spans.push_back(spanOf(image, headers[k], headers[(k + 1) % headers.size()].at));
    // What the ring shows for sure first, then a trailer dated before its log, then every log.
    std::vector<size_t> sure, alien, all;
    for (size_t k = 0; k < spans.size(); ++k) {
        all.push_back(k);
        if (certain(spans[k])) sure.push_back(k);
        if (spans[k].end == SpanEnd::AlienTrailer) alien.push_back(k);
    }
    const std::vector<size_t>& candidates = !sure.empty() ? sure : !alien.empty() ? alien : all;
    const size_t newest = newestOf(candidates, headers);
    switch (spans[newest].end) {
        case SpanEnd::Stopped:
            return {newest, NewestEnd::Stopped, spans[newest].at};
        case SpanEnd::AlienTrailer:
            return {newest, NewestEnd::Unknown, spans[newest].at};
        default:
            return {newest, NewestEnd::Trailer, -1};
    }
}

}  // namespace modBinaryDump
