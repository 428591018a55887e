#pragma once
// The gas table of a loaded log read the way the Data View's tables, graph and export read it:
// captions, value texts with the slot's decimals, the full-scale test and the unit suffixes.

#include <QString>

#include "records/LogHeader.h"

class GasSlots : public records::HeaderGasList {
public:
    explicit GasSlots(const records::LogHeader& header) : HeaderGasList(header) {}

    const records::GasRecord& operator[](int slot) const { return header().Gas[size_t(slot)]; }

    // "CH4(100%LEL)", or "----(---)" for a slot without a name.
    QString caption(int slot) const;
    // The value or code as text with the slot's decimals.
    QString valueText(int slot, float value) const;
    // The same, tested against the slot's full scale: "OVER" outside 0..full, "-----" without one.
    QString gasText(int slot, float value) const;
    // The unit suffix of a data cell for a combustible unit code (-173, -174, -175).
    QString unitText(int slot, float code, float value) const;
};
