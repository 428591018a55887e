// How often an import of a sound full interval ring lays out each header and trailer: once, in the
// ring's decode, which carries the layout on to the unit's fields; the range, the seam and the walk
// take their fields from it, laying out none again. The two functions that lay a header or a trailer
// out are wrapped at link time (tests/records/CMakeLists.txt) and count each call by the place in the
// image it lays out.

#include <cstdio>
#include <map>
#include <optional>

#include "core/IntervalRingUnits.h"
#include "core/modBinaryDump.h"
#include "records/LogBatch.h"
#include "records/clsIntervals.h"
#include "tests/records/RecordsTestBase.h"
#include "tests/support/image/IntervalRingWriter.h"

namespace bd = modBinaryDump;

namespace {

// Layouts made while counting, by the address of the unit's first byte in memory.
bool g_counting = false;
std::map<const char*, int> g_layouts;

void counted(QByteArrayView bytes, qsizetype at) {
    if (g_counting) ++g_layouts[bytes.data() + at];
}

}  // namespace

// The wrapped functions (their mangled names: modBinaryDump::HeaderLayoutAt and
// IntervalTrailerLayout).
extern "C" {
std::optional<bd::HeaderLayout> __real__ZN13modBinaryDump14HeaderLayoutAtE14QByteArrayViewxb(QByteArrayView,
                                                                                             qsizetype, bool);
std::optional<bd::HeaderLayout> __wrap__ZN13modBinaryDump14HeaderLayoutAtE14QByteArrayViewxb(
    QByteArrayView bytes, qsizetype at, bool snapshot) {
    counted(bytes, at);
    return __real__ZN13modBinaryDump14HeaderLayoutAtE14QByteArrayViewxb(bytes, at, snapshot);
}
bool __real__ZN13modBinaryDump21IntervalTrailerLayoutE14QByteArrayViewxRNS_13TrailerLayoutE(
    QByteArrayView, qsizetype, bd::TrailerLayout&);
bool __wrap__ZN13modBinaryDump21IntervalTrailerLayoutE14QByteArrayViewxRNS_13TrailerLayoutE(
    QByteArrayView bytes, qsizetype at, bd::TrailerLayout& layout) {
    counted(bytes, at);
    return __real__ZN13modBinaryDump21IntervalTrailerLayoutE14QByteArrayViewxRNS_13TrailerLayoutE(bytes, at,
                                                                                                  layout);
}
}

namespace {

// Layouts per unit of one kind: the fewest and the most any of them had.
struct PerUnit {
    int fewest = 0, most = 0;
};

class IntervalLayoutsTest : public RecordsDbTest {};

TEST_F(IntervalLayoutsTest, AnImportLaysOutEachHeaderAndTrailerOnce) {
    const testimage::Ring ring =
        testimage::IntervalRingWriter(7).full({.newestStop = testimage::FullRingWish::Stop::WithRoom});
    testimage::MemoryImageBuilder b;
    b.put(0x40000, ring.bytes);
    freshImage(b.image());
    const QByteArray bytes = b.image();

    // The decode alone, in this test's copy of the image: each unit's layouts by its address.
    g_layouts.clear();
    g_counting = true;
    const bd::DecodedRing decoded = bd::DecodeRing(bytes);
    g_counting = false;
    std::map<qint32, int> decodeLayouts;
    for (const auto& [place, n] : g_layouts) decodeLayouts[qint32(place - bytes.constData())] += n;
    std::map<bd::IntervalUnit, PerUnit> decode;
    int units = 0;
    for (const bd::RingUnit& u : decoded.units) {
        if (u.unit != bd::IntervalUnit::Header && u.unit != bd::IntervalUnit::Trailer) continue;
        const int n = decodeLayouts[u.at];
        PerUnit& per = decode[u.unit];
        per.fewest = per.fewest == 0 ? n : std::min(per.fewest, n);
        per.most = std::max(per.most, n);
        ++units;
    }
    for (const bd::IntervalUnit kind : {bd::IntervalUnit::Header, bd::IntervalUnit::Trailer}) {
        EXPECT_EQ(decode[kind].fewest, 1) << "unit kind " << int(kind);
        EXPECT_EQ(decode[kind].most, 1) << "unit kind " << int(kind);
    }
    int decodeTotal = 0;
    for (const auto& [at, n] : decodeLayouts) decodeTotal += n;

    // The whole import: its own reading of the image file, decoded, ranged, settled and walked.
    g_layouts.clear();
    g_counting = true;
    clsIntervals logs;
    ASSERT_TRUE(logs.ReadBinaryLog(imagePath));
    g_counting = false;
    EXPECT_TRUE(logs.FailLine().isEmpty()) << logs.FailLine().toStdString();
    EXPECT_TRUE(records::StoreEachLog(logs, instrument,
                                      [](clsInterval& l, platform::Database& db) { l.StoreInto(db); }));
    int importTotal = 0, most = 0;
    for (const auto& [place, n] : g_layouts) {
        importTotal += n;
        most = std::max(most, n);
    }
    EXPECT_EQ(int(g_layouts.size()), units) << "places laid out";
    EXPECT_EQ(importTotal, decodeTotal) << "the range, the seam and the walk lay out nothing again";
    EXPECT_EQ(most, 1);

    const auto text = [](const PerUnit& p) { return QString("%1 to %2").arg(p.fewest).arg(p.most); };
    RecordProperty("layouts_per_header", text(decode[bd::IntervalUnit::Header]).toStdString());
    RecordProperty("layouts_per_trailer", text(decode[bd::IntervalUnit::Trailer]).toStdString());
    std::printf("layouts per header %s, per trailer %s, on an import of %d headers and trailers\n",
                qPrintable(text(decode[bd::IntervalUnit::Header])),
                qPrintable(text(decode[bd::IntervalUnit::Trailer])), units);
}

}  // namespace
