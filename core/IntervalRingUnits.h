#pragma once
// The units of the interval ring told from their bytes alone, no log known: a header, a data
// section's mark, a data record, a trailer, FFh to the end of a page, and a header or trailer whose
// mark or kind byte was changed (told by what is laid out whole after it). Units begin on each
// page's grid (IntervalGridStep): at offset 0 and where the one before ends. The ring is decoded into
// them once, with their fields (DecodeRing), and the range, the seam and the walk all go by that one
// reading.
// Records checked against a log's header: records/IntervalUnits.h.

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

#include "core/modBinaryDump.h"
#include "platform/OleDate.h"

namespace modBinaryDump {

// ---- Header and trailer shapes

// The end of the log header whose mark is at `at` (modBinaryDump::HeaderLayoutAt), or -1 when it runs
// over the read.
int IntervalHeaderEnd(QByteArrayView bytes, int at);

// A header or trailer whose mark or kind byte was changed, told by what is laid out whole after it:
// the bytes at `at` begin with a mark of which one byte or both were changed (FF FF among them: a page
// in use is never read as blank on its first bytes) before a header's or a trailer's kind byte, or
// with a whole mark whose kind byte is none of the kinds it names (a header's kind before a trailer
// laid out whole, and no header, among them). None when the bytes at `at` are not one.
enum class DamagedUnit { None, Header, Trailer };
DamagedUnit DamagedIntervalUnitAt(QByteArrayView bytes, int at);

// The end of the trailer whose mark is at `at`, or -1 when no end tag is met inside the read, or when
// what follows is not what the instrument writes after a trailer: a mark (whole or changed) or FFh
// to the page's end.
int IntervalTrailerEnd(QByteArrayView bytes, int at);

// What the summary blocks of a trailer name of the gases its log's header lists (GasesOfTrailer).
enum class TrailerGases { Within, Unlisted, Twice };

// ---- What stands at a place

enum class IntervalUnit : quint8 {
    Header,          // a log header: the mark and a header's kind byte
    SectionMark,     // a data section's mark: records follow from mark + 2
    Record,          // a data record
    Trailer,         // a trailer: the mark and a trailer's first gas tag
    BlankRest,       // FFh to the end of the read: the units go on at the next page
    DamagedHeader,   // a header whose mark or kind byte changed
    DamagedTrailer,  // a trailer whose mark or kind byte changed
    DamagedRecord,   // four bytes that are no record, records running on after them to the next mark
    Damaged,         // none of these: what follows cannot be told
};

// What stands at `at`, told from the bytes of its page alone: the reading the decode makes of each place
// it does not take for a sound record at once (there with the page's records read once for all its
// places). A Header, a DamagedHeader, the BlankRest, a DamagedRecord (four bytes that are no record, records
// running on after them to the next mark or the page's blank rest), Damaged where no unit of a known
// length stands (the grid is lost up to the next page's offset 0), or another unit, which ends at
// `next` (a header's and a damaged header's end too). Sound records stand first: four bytes shaped as
// a changed header or trailer are records where records run from them to the next mark or the page's
// blank rest.
struct PassedUnit {
    IntervalUnit unit;
    int next = -1;
};
PassedUnit PassedIntervalUnitAt(QByteArrayView bytes, int at);

// Where a page's grid is lost, a log header may still stand further on in the page, off any grid:
// the offset of the first whole one from `from` on (the mark, a header's kind, laid out whole, a date
// a calendar holds, followed as the instrument writes), or -1.
int IntervalHeaderBehindAt(QByteArrayView bytes, int from);

// ---- The ring decoded

// How a unit begins, where the walk words a damaged one by it: a whole mark and what the byte at
// its kind offset names (a header's kind, a trailer's first tag, nothing of either, or nothing at
// all as it lies past the page), FFh, or anything else.
enum class Opening : quint8 { Other, Erased, Mark, MarkOfHeader, MarkOfTrailer, MarkCutByPage };

// One unit at its ring address. Damaged: the grid is lost from `at`; `end` is where a whole header
// stands further on in the page, or the page's end. BlankRest: `end` is the page's end. A record
// carries its fields inline (its value word, kind byte b2 and run or status byte b3); a header or a
// trailer (damaged ones too) the index of its fields in the decode's tables.
struct RingUnit {
    IntervalUnit unit = IntervalUnit::Damaged;
    qint32 at = -1;
    qint32 end = -1;
    qint32 fields = -1;  // a header's or trailer's index in DecodedRing::headers or ::trailers
    quint16 word = 0;    // a record's value word (a sample) or seconds word (an event)
    quint8 kind = 0;     // a record's b2: bit 7 a sample, bits 0-3 its gas slot (15: every gas)
    quint8 run = 0;      // a record's b3: a sample's run, an event's status
    Opening opening = Opening::Other;
    qint32 size() const { return end - at; }
    bool isSample() const { return unit == IntervalUnit::Record && (kind & 0x80); }
    int slot() const { return kind & 0x0F; }
};

// A header's fields, from its bytes where it is laid out (a header whose mark or kind byte changed
// too). Offsets in `layout` are in the header's page.
struct RingHeaderFields {
    HeaderLayout layout;
    bool laidOut = false;  // gas blocks, end tag and date lie whole in the page
    bool sound = false;    // laid out behind a whole mark and a header's kind byte
    platform::OleDate date = platform::kBadDate;
    quint16 logNo = 0;
    quint16 interval = 0;
    quint8 gases = 0;  // bit n: the header lists gas slot n
};

// One summary block of a trailer: its tag (no gas tag: read as the block before's gas), the log's
// average, maximum and minimum words and the dates of the maximum and minimum.
struct RingTrailerBlock {
    quint8 tag = 0;
    quint16 avg = 0, max = 0, min = 0;
    TrailerDate maxDate{platform::kBadDate, true}, minDate{platform::kBadDate, true};
};

// A trailer's fields (a trailer whose mark or kind byte changed too). Offsets in `layout` are in the
// trailer's page.
struct RingTrailerFields {
    TrailerLayout layout;
    bool laidOut = false;  // an end tag and the last date inside the page
    std::vector<RingTrailerBlock> blocks;
    TrailerDate last{platform::kBadDate, true};
    bool badDate = false;  // a date of it is damage (TrailerDateAt)
};

// The fields of a header or trailer at `at` of `bytes` (one page).
RingHeaderFields HeaderFieldsAt(QByteArrayView bytes, int at);
RingTrailerFields TrailerFieldsAt(QByteArrayView bytes, int at);
// What a trailer's summary blocks name of the gases its log's header lists (bit n: slot n). The
// instrument writes one block per listed gas: a block tagged for a gas not listed (Unlisted, whatever
// else), or a second one for a gas (Twice), is not as it writes them. A block whose tag is no gas tag
// can only be read as a second block for the gas before it (Twice).
TrailerGases GasesOfTrailer(const RingTrailerFields& trailer, unsigned listed);

// The ring's units with the fields of its headers and trailers.
struct DecodedRing {
    std::vector<RingUnit> units;
    std::vector<RingHeaderFields> headers;
    std::vector<RingTrailerFields> trailers;
    const RingHeaderFields& header(const RingUnit& u) const { return headers[size_t(u.fields)]; }
    const RingTrailerFields& trailer(const RingUnit& u) const { return trailers[size_t(u.fields)]; }
};

// Every page of the ring, 40000h to 4FFFFh, in address order, as units on its grid with their
// fields: a pure function of the image, each page read once. A header is found whatever a damaged
// unit before it in its page does to the grid.
DecodedRing DecodeRing(QByteArrayView image);
// The same for the one page at `page`, its units appended to `ring`: the ring's decode page by page,
// for readers that need only some pages of it.
void DecodeIntervalPage(QByteArrayView image, qint32 page, DecodedRing& ring);

}  // namespace modBinaryDump
