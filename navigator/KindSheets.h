#pragma once
// What the kind sheets of the property grid share: the sheet being filled, the writers of rows,
// alignments and merge flags, and the readers of the head row and the detail rows. Private to the
// navigator: LogPropertySheet dispatches to the Show...Sheet functions.

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/Database.h"

namespace platform {
class FlexGrid;
}

namespace kindsheet {

// One fill of the grid for one stored log.
struct Sheet {
    platform::FlexGrid& grid;
    platform::Database& db;
    platform::SeqNumber keyBody = 0;  // the log's Log_Head.SeqNo as the key gives it
    QString letter;                   // the key letter ("G", "a", "b", ...)
    QString dataFolder;               // root of the trend files
    std::vector<int>& hiddenCols;     // hidden once the fill is done: the view needs the finished model
};

void ShowEventLogSheet(Sheet& sheet);       // V, W, P, Q
void ShowSnapShotSheet(Sheet& sheet);       // c
void ShowBumpTestSheet(Sheet& sheet);       // b
void ShowCalHistorySheet(Sheet& sheet);     // H
void ShowAlarmTrendSheet(Sheet& sheet);     // K
void ShowIntervalTrendSheet(Sheet& sheet);  // G, a

// ---- texts shared by the sheets

inline const QString kDashes = QStringLiteral("-----");
inline const QString kStars = QStringLiteral("*****");
inline const QString kNotFitted = QStringLiteral("----(---)");  // caption of a gas without a name
inline constexpr float kNoData = -101.0f;

// ---- grid writers

// Column count, row count and merge mode 2 (only flagged rows merge).
void shape(Sheet& sheet, int cols, int rows);
// A whole row from column 0; with fillRest the last text fills the remaining columns.
void setRow(Sheet& sheet, int row, const QStringList& texts, bool fillRest = false);
void setMergeRows(Sheet& sheet, int firstRow, int lastRow, bool on);
// Every column left (vertically centred).
void alignAllLeft(Sheet& sheet);
void alignAllCentred(Sheet& sheet);
void alignCol(Sheet& sheet, int col, bool centred);
// A block of cells centred or left; lastRow/lastCol -1 mean the grid's last.
void alignBlock(Sheet& sheet, int firstRow, int firstCol, int lastRow, int lastCol, bool centred);
// Light grey behind the gas captions of that row, columns 1 to the last.
void shadeCaptionRow(Sheet& sheet, int row);
// A blank and the unit after the cell's text when that text is a number.
void appendUnitIfNumber(Sheet& sheet, int row, int col, const QString& unit);

// ---- the property sheets (alarm trend, interval trend, snapshot): a label column and four gas
// columns, the identity in rows 1 to 7 and the gas rows from a caption row on

inline constexpr int kPropertyCols = 5;
// Shape, the two hidden columns and the merged heading row.
void startPropertySheet(Sheet& sheet, int rows);
// Identity rows 1 to 5: the name, the date row (label text number and value), serial, station and
// user.
void writeIdentityRows(Sheet& sheet, const platform::RecordSet& head, int dateLabel, const QString& date);
// Identity rows merge across, gas rows do not; the gas captions are shaded and the gas cells centred.
void finishPropertySheet(Sheet& sheet, int captionRow);

// ---- the previews of dated tests (bump tests, calibrations): per stored test a block of gas rows,
// newest first, and the total when more are stored than shown

// The gases of the head row; seqNo 0 and empty captions when the log is not stored.
struct HeadGases {
    platform::SeqNumber seqNo = 0;
    QString caption[6];
    QString name[6];
    qint16 point[6] = {};
};
// The reading `column` ("Before", "After") of gas n (1..5) in detail row i of a test table, with the
// head's decimals and the row's unit, or under the row's own gas name where that is another gas.
QString testReading(const HeadGases& head, const platform::RecordSet& tests, int i, int gas,
                    const char* column);
// One kind of preview: its column heads, its detail table, how many tests it shows, and whether a
// judgement column follows the readings.
struct TestSheet {
    QStringList heads;
    const char* table;
    int shown;
    bool judged;
};
// The heads, a block of five gas rows and a blank row per shown test, and the total row when more
// are stored than shown.
void showTestBlocks(Sheet& sheet, const TestSheet& kind);

// ---- readers

// The log's head row ("Log_Head" by the key body); empty when the log is not stored.
platform::RecordSet readHead(Sheet& sheet);
// The head row's SeqNo, or 0 when there is none.
platform::SeqNumber headSeqNo(const platform::RecordSet& head);
// The detail rows of a head: how many are stored and the newest of them, at most `limit`. Only
// the rows shown are read, so a log of many thousand events shows at once. The table name is
// ours, never outside input.
struct Details {
    qint64 count = 0;
    platform::RecordSet newest;
};
Details readDetails(Sheet& sheet, const char* table, platform::SeqNumber relNo, int limit);

// A stored single; a missing value (Null) counts as no data, never as a reading of 0.
float single(const platform::RecordSet& rs, int row, const QString& column);
// The full scale of gas n (1..5), read as every log reads it: a named gas's Null is one that cannot be
// read (shown "*****"), never -101.
float gasFullScale(const platform::RecordSet& rs, int row, int gas);
// A stored whole number as text; an empty text for Null.
QString storedText(const platform::RecordSet& rs, int row, const QString& column);
// A date in "General Date"; an empty text for Null.
QString generalDate(const platform::RecordSet& rs, int row, const QString& column);
// A date for the peak-time texts; Null counts as the bad-date marker.
double peakDate(const platform::RecordSet& rs, int row, const QString& column);
// The caption of gas n (1..5) from a row's GasNName, GasNUnit, GasNFull and GasNPoint.
QString gasCaption(const platform::RecordSet& rs, int row, int gas);
qint16 gasPoint(const platform::RecordSet& rs, int row, int gas);
// "Gas" + n + field, the per-gas column names.
QString gasColumn(int gas, const char* field);

}  // namespace kindsheet
