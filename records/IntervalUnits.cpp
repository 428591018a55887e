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

}  // namespace

// ---- Headers

FieldDamage IntervalHeaderDamage(const QByteArray& bytes, int at) {
    if (!bd::HeaderLayoutAt(bytes, at)) return {};
    // The gas blocks' rule, tags of both sampling modes in one header among it.
    if (const HeaderDamage gas = HeaderGasDamage(bytes, at, HeaderKind::IntervalTrend))
        return {int(gas.at), gas.what};
    if (bd::WordAt(bytes, at + bd::kHeaderIntervalOffset) == 0)
        return {at + bd::kHeaderIntervalOffset, kIntervalOfZero};
    return {};
}

// ---- Trailers

// ---- Data records

const char* IntervalRecordDamage(const QByteArray& bytes, int at, const LogHeader& log) {
    return IntervalRecordDamage(at8(bytes, at + 2), at8(bytes, at + 3), log);
}

const char* IntervalRecordDamage(quint8 b2, quint8 b3, const LogHeader& log) {
    const int gas = b2 & 0x0F;
    if (b2 & 0x80) {
        if (!log.HasGasBlock(gas)) return kRecordOfUnlistedGas;
        // A sample record holds the run of samples of one value: the instrument writes none of 0.
        return b3 == 0 ? kSampleRunOfZero : nullptr;
    }
    // Any status is one the instrument may write: one outside the table is stored as -101.
    if (gas == kAllGases || log.HasGasBlock(gas)) return nullptr;
    if (log.IsBodyStateEvent(gas, statusCode(b3))) return nullptr;
    return kRecordOfUnlistedGas;
}

}  // namespace records
