#pragma once
// The gas cells of calibration-history and bump-test records: the one routine that the Data View's
// table, its paper, its export and the Data page's property grid take each reading and judgement
// from, so every desk shows the same text for every gas a record holds.

#include <QString>

class clsHistory;

namespace HistoryCells {

// A reading's cell: the value's text and, where that text is a number, a blank and the unit.
struct Reading {
    QString value;  // "12.5", "-----", "Fail(Span)", "*****"
    QString text;   // "12.5 %LEL"; a text that is no number stays as it is

    // Centred in a table: a number, or the dashes of no reading; any other word is left-aligned.
    bool centred() const;
};

// A stored reading with its gas's decimals and unit.
Reading Of(float value, qint16 decimals, const QString& unit);

// A gas as a record names it.
struct Gas {
    QString name;
    qint16 decimals = -101;
    QString unit;
};
// An entry's reading in the column of gas `column`: with the column's decimals and unit; where the
// entry was stored for another gas (`own`, a sensor changed since), under its own name, with its own
// decimals and unit ("SO2 3 ppm"), never as a reading of the column's gas.
Reading InColumn(float value, const Gas& column, const Gas& own);
// Entry i's reading before (test result) or after (concentration) of gas slot g, with the slot's
// decimals and unit from the record's gas table.
Reading Before(const clsHistory& log, int g, int i);
Reading After(const clsHistory& log, int g, int i);
// A bump test's judgement: "PASS" for 2, "FAIL" for 1, "-----" for anything else (none recorded).
QString Judge(double judge);

}  // namespace HistoryCells
