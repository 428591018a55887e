#include "records/IntervalUnits.h"

#include <QString>

#include <array>

#include "core/modBinaryDump.h"
#include "core/modGasCommon.h"
#include "records/Damage.h"
#include "records/LogHeader.h"

namespace records {

namespace bd = modBinaryDump;

namespace {

constexpr int kAllGases = 15;

quint8 at8(const QByteArray& bytes, qsizetype i) {
    return quint8(bytes.at(i));
}

// The instrument's status table, asked once per status number.
qint32 statusCode(quint8 status) {
    static const auto codes = [] {
        std::array<qint32, 256> table{};
        for (int s = 0; s < 256; ++s) table[size_t(s)] = modGasCommon::StatusCodeToValue(QString::number(s));
        return table;
    }();
    return codes[status];
}

bool soundRecord(const QByteArray& bytes, int at, const LogHeader& log) {
    return IsIntervalRecordAt(bytes, at) && !IntervalRecordDamage(bytes, at, log);
}

// Sound records of the log from `from` to the next mark or the read's blank rest.
bool soundRecordsFrom(const QByteArray& bytes, int from, const LogHeader& log) {
    for (int p = from; p < bytes.size(); p += 4) {
        if (bd::MarkAt(bytes, p)) return true;
        if (at8(bytes, p) == bd::kErased) return AllErased(bytes, p);
        if (!soundRecord(bytes, p, log)) return false;
    }
    return true;
}

// The kind byte of a data section's mark: a record's b2, and no header's kind.
bool isSectionMarkKind(quint8 kind) {
    return IsIntervalRecordKind(kind) && !bd::IsHeaderKind(kind);
}

}  // namespace

// ---- Headers

FieldDamage IntervalHeaderDamage(const QByteArray& bytes, int at) {
    const auto layout = bd::HeaderLayoutAt(bytes, at);
    if (!layout) return {};
    if (const qsizetype twice = GasTagListedTwiceAt(bytes, at, HeaderKind::IntervalTrend); twice >= 0)
        return {int(twice), kGasTagListedTwice};
    // Tags that set the sampling mode, per mode (0 interval trend, 1 bar hole): one log has one mode.
    int modeTags[2] = {}, firstOfMode[2] = {-1, -1};
    for (qsizetype k = 0; k < layout->gasBlocks; ++k) {
        const qsizetype tagAt = layout->gasBlock(k);
        const quint8 tag = at8(bytes, tagAt);
        const int mode = bd::SamplingOfTag(tag);
        if (mode < 0) continue;
        ++modeTags[mode];
        if (firstOfMode[mode] < 0) firstOfMode[mode] = int(tagAt);
    }
    if (modeTags[0] && modeTags[1]) {
        // A tag changed on the line is the odd one out; of as many of each, the later mode's first.
        const int odd = modeTags[0] != modeTags[1] ? (modeTags[0] < modeTags[1] ? 0 : 1)
                                                   : (firstOfMode[0] > firstOfMode[1] ? 0 : 1);
        return {firstOfMode[odd], kSamplingModesMixed};
    }
    if (bd::WordAt(bytes, at + bd::kHeaderIntervalOffset) == 0)
        return {at + bd::kHeaderIntervalOffset, kIntervalOfZero};
    return {};
}

// ---- Trailers

// ---- Data records

const char* IntervalRecordDamage(const QByteArray& bytes, int at, const LogHeader& log) {
    const quint8 b2 = at8(bytes, at + 2), b3 = at8(bytes, at + 3);
    const int gas = b2 & 0x0F;
    if (b2 & 0x80) return log.HasGasBlock(gas) ? nullptr : kRecordOfUnlistedGas;
    // Any status is one the instrument may write: one outside the table is stored as -101.
    if (gas == kAllGases || log.HasGasBlock(gas)) return nullptr;
    if (log.IsBodyStateEvent(gas, statusCode(b3))) return nullptr;
    return kRecordOfUnlistedGas;
}

// ---- What stands at a place

UnitAt IntervalUnitAt(const QByteArray& bytes, int at, const LogHeader* section, const LogHeader* open) {
    if (at >= bytes.size() || AllErased(bytes, at)) return {IntervalUnit::BlankRest};
    if (bd::MarkAt(bytes, at)) {
        const quint8 kind = at8(bytes, at + bd::kHeaderKindOffset);
        const LogHeader* log = open ? open : section;
        if (log && isSectionMarkKind(kind) && soundRecordsFrom(bytes, at + bd::kIntervalMarkSize, *log))
            return {IntervalUnit::SectionMark};
        switch (DamagedIntervalUnitAt(bytes, at)) {
            case DamagedUnit::Header:
                return {IntervalUnit::DamagedHeader, kDamagedHeader};
            case DamagedUnit::Trailer:
                return {IntervalUnit::DamagedTrailer, kDamagedTrailer};
            case DamagedUnit::None:
                break;
        }
        if (bd::IsHeaderKind(kind)) return {IntervalUnit::Header};
        if (IsIntervalTrailerTag(kind)) return {IntervalUnit::Trailer};
        if (IsIntervalRecordKind(kind)) return {IntervalUnit::SectionMark};
        return {IntervalUnit::Damaged, kNotARecord};
    }
    // Sound records stand first: a damaged unit is what no sound record can be.
    const DamagedUnit shaped = DamagedIntervalUnitAt(bytes, at);
    if (section && soundRecord(bytes, at, *section) &&
        (shaped == DamagedUnit::None || soundRecordsFrom(bytes, at, *section)))
        return {IntervalUnit::Record};
    switch (shaped) {
        case DamagedUnit::Header:
            // Where a mark is due, a header whose mark changed is a place without its mark.
            return {IntervalUnit::DamagedHeader, section ? kDamagedHeader : kNoRecordMark};
        case DamagedUnit::Trailer:
            return {IntervalUnit::DamagedTrailer, kDamagedTrailer};
        case DamagedUnit::None:
            break;
    }
    if (!section) return {IntervalUnit::Damaged, kNoRecordMark};
    if (at8(bytes, at) == bd::kErased)
        return {IntervalUnit::DamagedRecord, at == 0 ? kBlankStartNotBlank : kNotARecord};
    if (IsIntervalRecordAt(bytes, at))
        return {IntervalUnit::DamagedRecord, IntervalRecordDamage(bytes, at, *section)};
    return {IntervalUnit::DamagedRecord, kNotARecord};
}

bool IntervalRecordsFollow(const QByteArray& bytes, int from, const LogHeader& log) {
    for (int p = from; p < bytes.size(); p += 4) {
        if (bd::MarkAt(bytes, p)) return true;
        if (at8(bytes, p) == bd::kErased) return AllErased(bytes, p);
        if (!IsIntervalRecordAt(bytes, p)) return false;
        if (DamagedIntervalUnitAt(bytes, p) != DamagedUnit::None && !soundRecordsFrom(bytes, p, log))
            return false;
    }
    return true;
}

}  // namespace records
