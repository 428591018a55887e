#include "view/AlarmTableRow.h"

#include <array>

#include "core/modGasCommon.h"
#include "platform/VbFormat.h"
#include "records/clsAlarm.h"
#include "view/DateTexts.h"
#include "view/GasSlots.h"

QStringList AlarmTableRow(const clsAlarm& log, const GasSlots& gas, int sample, DateTexts& dates) {
    std::array<float, 5> v{};
    for (int g = 0; g < 5; ++g) v[size_t(g)] = log.value(g, sample);
    QString first;
    if (gas[0].Enable && v[0] >= gas[0].Full && v[4] > 0 && v[4] <= gas[4].Full) {
        first = gas.gasText(4, v[4]);
        if (platform::isNumeric(first)) first += gas.unitText(4, modGasCommon::kRangeVol, v[4]);
    } else {
        first = gas.gasText(0, v[0]);
    }
    QStringList cells{QString::number(sample + 1),
                      dates.general(log.DateTimes(sample)),
                      first,
                      gas.gasText(1, v[1]),
                      gas.gasText(2, v[2]),
                      gas.gasText(3, v[3])};
    // A cell already carrying the vol% unit is no number any more and gets no %LEL unit.
    for (int c = 2; c <= 5; ++c)
        if (platform::isNumeric(cells[c]))
            cells[c] += gas.unitText(c - 2, modGasCommon::kRangeLel, v[size_t(c - 2)]);
    return cells;
}
