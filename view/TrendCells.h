#pragma once
// The gas cells of the trend tables' rows (interval and alarm trends): the one routine that the
// Data View's table, the alarm-trend window's table and the export take each cell from, so the
// screen, the printed table (a copy of the screen's cells) and the file show one reading. While the
// combustible gas is in its ppm or vol% range, or at its full scale in an alarm trend, its column
// shows the fifth gas.

#include <QString>

#include <array>

class GasSlots;

namespace TrendCells {

// A reading's cell: its text and, where that text is a number, the unit that follows it.
struct Reading {
    QString value;  // "12", "2.50", "OVER", "-----", "*****"
    QString unit;   // " %LEL", " ppm", " vol%", " ppm" ...: empty after a text that is no number
    // A number: the fifth gas's vol% reading in the combustible gas's place, which the export's
    // %LEL variant writes converted with the first gas's ratio.
    bool fifthGasVol = false;
    float reading = 0;  // the reading shown

    QString text() const { return value + unit; }
};

// The gas slot whose reading column col (2 to 5) of an interval trend's sample row shows while the
// combustible gas is in the range of unitCode (-173 %LEL, -174 ppm, -175 vol%).
int IntervalSlot(int col, float unitCode);

// Column col (2 to 5) of an interval trend's sample row; reading is the sample of
// IntervalSlot(col, unitCode).
Reading IntervalReading(const GasSlots& gas, int col, float unitCode, float reading);

// The text of an interval trend's event row in the column of slot (0 to 3): the code's state text,
// dashes for a switch of the combustible range (its own word with the debug switch).
QString IntervalEventText(const GasSlots& gas, int slot, qint16 code, bool debug);

// The combustible column of an event row once the fifth gas's code is joined to the text of the
// first gas (firstText): a state or failure of the fifth gas is named with its unit.
struct CombustibleEvent {
    QString text;
    // The first gas showed no event and the fifth gas's code takes the cell (and its colour).
    bool fifthGasCode = false;
};
CombustibleEvent IntervalCombustibleEvent(const GasSlots& gas, const QString& firstText, qint16 fifthCode,
                                          bool debug);

// Column col (2 to 5) of an alarm trend's sample row, whose five readings are v.
Reading AlarmReading(const GasSlots& gas, int col, const std::array<float, 5>& v);

}  // namespace TrendCells
