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

}  // namespace

qint32 EventStatusCode(quint8 status) {
    // Every status byte, FFh among them, asked once: a ring holds thousands of events.
    static const auto codes = [] {
        std::array<qint32, 256> table{};
        for (int s = 0; s < 256; ++s) table[size_t(s)] = modGasCommon::StatusCodeToValue(QString::number(s));
        return table;
    }();
    return codes[status];
}

// ---- Headers

FieldDamage IntervalHeaderDamage(QByteArrayView page, int at, const bd::RingHeaderFields& header) {
    if (!header.laidOut) return {};
    // The gas blocks' rule, tags of both sampling modes in one header among it.
    if (const HeaderDamage gas = HeaderGasDamage(page, header.layout, HeaderKind::IntervalTrend))
        return {int(gas.at), gas.what, true};
    if (header.interval == 0) return {at + bd::kHeaderIntervalOffset, kIntervalOfZero};
    return {};
}

// ---- Data records

const char* IntervalRecordDamage(quint8 b2, quint8 b3, const LogHeader& log) {
    const int gas = b2 & 0x0F;
    if (b2 & 0x80) {
        if (!log.HasGasBlock(gas)) return kRecordOfUnlistedGas;
        // A sample record holds the run of samples of one value: the instrument writes none of 0.
        return b3 == 0 ? kSampleRunOfZero : nullptr;
    }
    // Any status is one the instrument may write: one outside the table is stored as -101.
    if (gas == kAllGases || log.HasGasBlock(gas)) return nullptr;
    if (log.IsBodyStateEvent(gas, EventStatusCode(b3))) return nullptr;
    return kRecordOfUnlistedGas;
}

}  // namespace records
