/*
 * Passes a slot's gas data (decimals, full scale, ratio, unit) to modGasCommon, which makes the
 * text; slot indexes the gas table directly, so callers keep it in range.
 */
#include "view/GasSlots.h"

#include "core/modGasCommon.h"

QString GasSlots::caption(int slot) const {
    return modGasCommon::GasCaption(this, qint16(slot));
}

QString GasSlots::valueText(int slot, float value) const {
    return modGasCommon::GasValueText(value, (*this)[slot].Point);
}

QString GasSlots::gasText(int slot, float value) const {
    return modGasCommon::ReadingText(value, (*this)[slot].Point, (*this)[slot].Full);
}

QString GasSlots::unitText(int slot, float code, float value) const {
    const records::GasRecord& g = (*this)[slot];
    return modGasCommon::UnitText(qint16(code), g.Ratio, value, g.Full, QString(), g.Unit);
}
