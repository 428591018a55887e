#include "navigator/KindSheets.h"

#include <QColor>

#include "core/modGasCommon.h"
#include "platform/OleDate.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"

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
    if (lastRow < firstRow || lastCol < firstCol) return;
    sheet.grid.setCellAlignment(firstRow, firstCol, lastRow, lastCol, centred ? kCentred : kLeft);
}

void shadeCaptionRow(Sheet& sheet, int row) {
    for (int c = 1; c < sheet.grid.cols(); ++c) sheet.grid.setCellBackColor(row, c, kCaptionShade);
}

void appendUnitIfNumber(Sheet& sheet, int row, int col, const QString& unit) {
    const QString text = sheet.grid.textMatrix(row, col);
    if (platform::isNumeric(text)) sheet.grid.setTextMatrix(row, col, text + QLatin1Char(' ') + unit);
}

platform::RecordSet readHead(Sheet& sheet) {
    return sheet.db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {sheet.keyBody});
}

qint64 headSeqNo(const platform::RecordSet& head) {
    return head.rowCount() > 0 ? head.toInt(0, QStringLiteral("SeqNo")) : 0;
}

Details readDetails(Sheet& sheet, const char* table, qint64 relNo, int limit) {
    const QString t = QLatin1String(table);
    Details d;
    d.count = sheet.db.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE RelNo = ?").arg(t), {relNo})
                  .toInt(0, QStringLiteral("n"));
    if (d.count > 0)
        d.newest = sheet.db.query(
            QStringLiteral("SELECT * FROM %1 WHERE RelNo = ? ORDER BY Dates DESC LIMIT ?").arg(t),
            {relNo, limit});
    return d;
}

float single(const platform::RecordSet& rs, int row, const QString& column) {
    return rs.isNull(row, column) ? kNoData : float(rs.toDouble(row, column));
}

QString storedText(const platform::RecordSet& rs, int row, const QString& column) {
    return rs.isNull(row, column) ? QString() : rs.value(row, column).toString();
}

QString generalDate(const platform::RecordSet& rs, int row, const QString& column) {
    if (rs.isNull(row, column)) return QString();
    return platform::formatDate(rs.toDate(row, column), QStringLiteral("General Date"));
}

double peakDate(const platform::RecordSet& rs, int row, const QString& column) {
    return rs.isNull(row, column) ? platform::kBadDate : rs.toDate(row, column);
}

QString gasColumn(int gas, const char* field) {
    return QStringLiteral("Gas%1%2").arg(gas).arg(QLatin1String(field));
}

qint16 gasPoint(const platform::RecordSet& rs, int row, int gas) {
    return qint16(rs.toInt(row, gasColumn(gas, "Point")));
}

QString gasCaption(const platform::RecordSet& rs, int row, int gas) {
    return modGasCommon::GasCaptionText(rs.toText(row, gasColumn(gas, "Name")),
                                        rs.toText(row, gasColumn(gas, "Unit")),
                                        single(rs, row, gasColumn(gas, "Full")), gasPoint(rs, row, gas));
}

}  // namespace kindsheet
