#pragma once
// The gas-table access of a calibration-history or snapshot log that gas captions read.

#include <QVariant>

class IGasListInfo {
public:
    virtual ~IGasListInfo() = default;
    // Field of the shared gas record (0 name, 1 full scale, 3 decimals, 4 unit, ...) of gas 0..4;
    // an invalid QVariant for a gas outside the log's gas table.
    virtual QVariant GasListInfo(int gasIndex, int field) const = 0;
};
