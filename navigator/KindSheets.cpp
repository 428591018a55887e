/*
 * Fills the grid of a Sheet with one stored log, read from the database by the log's SeqNo. Two
 * layouts are built here. A property sheet starts with startPropertySheet, takes its identity rows
 * from writeIdentityRows and ends with finishPropertySheet, which works on the rows the grid has
 * by then. A test preview is done whole by showTestBlocks: it copies the gases of the head row,
 * counts and reads the newest tests, writes a block for each and aligns the grid last. The readers
 * at the end turn Null into a fixed marker or an empty text, so the writers need no Null checks of
 * their own.
 */
#include "navigator/KindSheets.h"

#include <QColor>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/OleDate.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"
#include "records/HistoryCells.h"
#include "records/LogStore.h"

namespace kindsheet {

namespace {
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentred = Qt::AlignCenter;
const QColor kCaptionShade(224, 224, 224);
}  // namespace

void shape(Sheet& sheet, int cols, int rows) {
    sheet.grid.setCols(cols);
    sheet.grid.setRows(rows);
    sheet.grid.setMergeCells(true);
}

void setRow(Sheet& sheet, int row, const QStringList& texts, bool fillRest) {
    QVariantList values;
    values.reserve(texts.size());
    for (const QString& t : texts) values << t;
    platform::SetGridRowTexts(sheet.grid, row, 0, fillRest, values);
}

void setMergeRows(Sheet& sheet, int firstRow, int lastRow, bool on) {
    // Both ends are included; a last row before the first changes nothing.
    for (int r = firstRow; r <= lastRow; ++r) sheet.grid.setMergeRow(r, on);
}

void alignAllLeft(Sheet& sheet) {
    for (int c = 0; c < sheet.grid.cols(); ++c) sheet.grid.setColAlignment(c, kLeft);
}

void alignAllCentred(Sheet& sheet) {
    for (int c = 0; c < sheet.grid.cols(); ++c) sheet.grid.setColAlignment(c, kCentred);
}

void alignCol(Sheet& sheet, int col, bool centred) {
    sheet.grid.setColAlignment(col, centred ? kCentred : kLeft);
}

void alignBlock(Sheet& sheet, int firstRow, int firstCol, int lastRow, int lastCol, bool centred) {
    if (lastRow < 0) lastRow = sheet.grid.rows() - 1;
    if (lastCol < 0) lastCol = sheet.grid.cols() - 1;
    // A block can come out empty once -1 is resolved: from row 8 in a grid of 8 rows, lastRow
    // becomes 7 and nothing is aligned.
    if (lastRow < firstRow || lastCol < firstCol) return;
    sheet.grid.setCellAlignment(firstRow, firstCol, lastRow, lastCol, centred ? kCentred : kLeft);
}

void shadeCaptionRow(Sheet& sheet, int row) {
    for (int c = 1; c < sheet.grid.cols(); ++c) sheet.grid.setCellBackColor(row, c, kCaptionShade);
}

void appendUnitIfNumber(Sheet& sheet, int row, int col, const QString& unit) {
    const QString text = sheet.grid.textMatrix(row, col);
    // Placeholders such as kDashes are not numbers and so stay without a unit.
    if (platform::isNumeric(text)) sheet.grid.setTextMatrix(row, col, text + QLatin1Char(' ') + unit);
}

void startPropertySheet(Sheet& sheet, int rows) {
    shape(sheet, kPropertyCols, rows);
    // Replaces the caller's list through the reference. Of the five columns, the label and the
    // first two gas columns stay visible.
    sheet.hiddenCols = {3, 4};
    setRow(sheet, 0, {modMain::LoadResText(5604), modMain::LoadResText(5605)}, true);
    // Row 0 is flagged here because finishPropertySheet sets its merge flags from row 1 on.
    sheet.grid.setMergeRow(0, true);
}

void writeIdentityRows(Sheet& sheet, const platform::RecordSet& head, int dateLabel, const QString& date) {
    auto text = [](int n) { return modMain::LoadResText(n); };
    // With fillRest the value is repeated in columns 1 to 4; it shows as one cell once
    // finishPropertySheet lets these rows merge.
    setRow(sheet, 1, {text(5606), storedText(head, 0, QStringLiteral("Names"))}, true);
    setRow(sheet, 2, {text(dateLabel), date}, true);
    setRow(sheet, 3, {text(5608), modMain::DashIfBlank(head.toText(0, QStringLiteral("SerialNo")), 2)}, true);
    setRow(sheet, 4, {text(5609), modMain::DashIfBlank(head.toText(0, QStringLiteral("StationID")), 1)},
           true);
    setRow(sheet, 5, {text(5610), modMain::DashIfBlank(head.toText(0, QStringLiteral("UserID")), 0)}, true);
}

void finishPropertySheet(Sheet& sheet, int captionRow) {
    setMergeRows(sheet, 1, 7, true);
    // Comes after the merging of rows 1 to 7, so a caption row within that range would still end
    // up unmerged. The last row is taken from the grid, which must have its final row count by
    // now.
    setMergeRows(sheet, captionRow, sheet.grid.rows() - 1, false);
    shadeCaptionRow(sheet, captionRow);
    alignAllLeft(sheet);
    // The heading and the gas cells are exceptions to the left alignment just given to whole
    // columns. The labels in column 0 below the heading stay left.
    alignBlock(sheet, 0, 0, 0, -1, true);
    alignBlock(sheet, captionRow, 1, -1, -1, true);
}

namespace {

constexpr int kBlockRows = 6;  // five gases and a blank row

// The block of detail row i: a row for each gas from row i * kBlockRows + 1, the test's date on the
// first. A slot without a gas, in the head and in the entry alike, is not fitted; an entry of a gas
// the head does not name shows under its own name.
void writeTestBlock(Sheet& sheet, const TestSheet& kind, const HeadGases& head,
                    const platform::RecordSet& tests, int i) {
    const QString date = generalDate(tests, i, QStringLiteral("Dates"));
    for (int g = 1; g <= 5; ++g) {
        // For i = 1 the gases take rows 7 to 11, and row 12 stays blank.
        const int row = i * kBlockRows + g;
        const QString dateCell = g == 1 ? date : QString();
        if (head.caption[g] == kNotFitted &&
            modGasCommon::IsBlankName(tests.toText(i, gasColumn(g, "Name")))) {
            // Four texts only: on a judged sheet the judgement cell of such a row is not written.
            setRow(sheet, row, {dateCell, kNotFitted, kDashes, kDashes});
            continue;
        }
        QStringList cells{dateCell, head.caption[g], testReading(head, tests, i, g, "Before"),
                          testReading(head, tests, i, g, "After")};
        // A Null judgement reaches Judge as kNoData, not as 0.
        if (kind.judged) cells << HistoryCells::Judge(single(tests, i, gasColumn(g, "Judge")));
        setRow(sheet, row, cells);
    }
}

}  // namespace

void showTestBlocks(Sheet& sheet, const TestSheet& kind) {
    const int shown = kind.shown;
    // Two rows to begin with, the heads and an empty one; they remain as they are when no test is
    // stored.
    shape(sheet, int(kind.heads.size()), 2);
    setRow(sheet, 0, kind.heads);

    // Slots 1 to 5 are used, matching the gas numbers in the column names; slot 0 stays empty.
    // Without a head row seqNo stays 0, and the details are looked up under that number.
    HeadGases gases;
    {
        const platform::RecordSet head = readHead(sheet);
        if (head.rowCount() > 0) {
            gases.seqNo = headSeqNo(head);
            for (int g = 1; g <= 5; ++g) {
                gases.caption[g] = gasCaption(head, 0, g);
                gases.name[g] = head.toText(0, gasColumn(g, "Name"));
                gases.point[g] = gasPoint(head, 0, g);
            }
        }
    }

    const Details details = readDetails(sheet, kind.table, gases.seqNo, shown);
    const qint64 count = details.count;
    if (count > shown) {
        // With shown = 2 the blocks take rows 1 to 12, the total goes in row 13 and the grid has
        // 14 rows.
        const int totalRow = shown * kBlockRows + 1;
        sheet.grid.setRows(totalRow + 1);
        for (int i = 0; i < shown; ++i) writeTestBlock(sheet, kind, gases, details.newest, i);
        setRow(sheet, totalRow, {"...", "Total", QString::number(count), "Datas"});
    } else if (count > 0) {
        // Three tests need 19 rows: the heads and three blocks of six, the last blank row
        // included.
        sheet.grid.setRows(int(count) * kBlockRows + 1);
        for (int i = 0; i < int(count); ++i) writeTestBlock(sheet, kind, gases, details.newest, i);
    }

    alignAllCentred(sheet);
    // The order matters: all columns are centred first, then the date and gas columns go back to
    // left, and last the heads above them are centred again.
    alignCol(sheet, 0, false);
    alignCol(sheet, 1, false);
    alignBlock(sheet, 0, 0, 0, -1, true);
    // Neighbouring cells with equal texts, such as the dashes of a slot not fitted, must stay
    // separate.
    setMergeRows(sheet, 0, sheet.grid.rows() - 1, false);
}

QString testReading(const HeadGases& head, const platform::RecordSet& tests, int i, int gas,
                    const char* column) {
    const QString unit = tests.toText(i, gasColumn(gas, "Unit"));
    // The entry's own name and decimals go along with the head's, so that InColumn can tell when
    // the entry is of another gas. A missing decimals value is passed as -101. The unit is the
    // entry's on both sides, as HeadGases keeps none.
    const HistoryCells::Gas own{tests.toText(i, gasColumn(gas, "Name")),
                                qint16(records::IntOr(tests, i, gasColumn(gas, "Point"), -101)), unit};
    return HistoryCells::InColumn(single(tests, i, gasColumn(gas, column)),
                                  {head.name[gas], head.point[gas], unit}, own)
        .text;
}

platform::RecordSet readHead(Sheet& sheet) {
    return sheet.db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {sheet.keyBody});
}

platform::SeqNumber headSeqNo(const platform::RecordSet& head) {
    return head.rowCount() > 0 ? head.toInt(0, QStringLiteral("SeqNo")) : 0;
}

Details readDetails(Sheet& sheet, const char* table, platform::SeqNumber relNo, int limit) {
    // A table name cannot be a bound parameter, so it is put into the statement text; relNo and
    // limit are bound.
    const QString t = QLatin1String(table);
    Details d;
    // Counted apart from the rows, as the limit below would hide how many are stored.
    d.count = sheet.db.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE RelNo = ?").arg(t), {relNo})
                  .toInt(0, QStringLiteral("n"));
    // With nothing stored the second query is skipped and newest stays an empty record set.
    if (d.count > 0)
        d.newest = sheet.db.query(
            QStringLiteral("SELECT * FROM %1 WHERE RelNo = ? ORDER BY Dates DESC LIMIT ?").arg(t),
            {relNo, limit});
    return d;
}

float single(const platform::RecordSet& rs, int row, const QString& column) {
    return rs.isNull(row, column) ? kNoData : float(rs.toDouble(row, column));
}

float gasFullScale(const platform::RecordSet& rs, int row, int gas) {
    return records::FullScaleOr(rs, row, gasColumn(gas, "Full"), rs.toText(row, gasColumn(gas, "Name")));
}

QString storedText(const platform::RecordSet& rs, int row, const QString& column) {
    return rs.isNull(row, column) ? QString() : rs.value(row, column).toString();
}

QString generalDate(const platform::RecordSet& rs, int row, const QString& column) {
    if (rs.isNull(row, column)) return QString();
    return modMain::DateText(rs.toDate(row, column), QStringLiteral("General Date"));
}

double peakDate(const platform::RecordSet& rs, int row, const QString& column) {
    return rs.isNull(row, column) ? platform::kBadDate : rs.toDate(row, column);
}

QString gasColumn(int gas, const char* field) {
    // gasColumn(3, "Point") gives "Gas3Point".
    return QStringLiteral("Gas%1%2").arg(gas).arg(QLatin1String(field));
}

qint16 gasPoint(const platform::RecordSet& rs, int row, int gas) {
    return qint16(rs.toInt(row, gasColumn(gas, "Point")));
}

QString gasCaption(const platform::RecordSet& rs, int row, int gas) {
    // writeTestBlock compares this text with kNotFitted to find a slot without a gas, so the two
    // must stay the same for a blank name.
    return modGasCommon::GasCaptionText(rs.toText(row, gasColumn(gas, "Name")),
                                        rs.toText(row, gasColumn(gas, "Unit")), gasFullScale(rs, row, gas),
                                        gasPoint(rs, row, gas));
}

}  // namespace kindsheet
