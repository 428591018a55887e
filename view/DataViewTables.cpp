// The summary table and the data tables of the Data View page, filled from the loaded log object
// (trend, history and snapshot kinds) or from the database (event kinds and the sensor history).

#include <QCheckBox>
#include <QRadioButton>

#include <QHash>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/VbColor.h"
#include "records/HistoryCells.h"
#include "records/LogStore.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsAlarmEvent.h"
#include "records/clsHistory.h"
#include "records/clsInterval.h"
#include "records/clsPowerEvent.h"
#include "records/clsSnapShot.h"
#include "records/clsTroubleEvent.h"
#include "view/AlarmSummary.h"
#include "view/AlarmTableRow.h"
#include "view/DataViewControl.h"
#include "view/DataViewPage.h"
#include "view/DateTexts.h"
#include "view/EventTable.h"
#include "view/GasSlots.h"
#include "view/IntervalRows.h"
#include "view/TrendCells.h"

using platform::FlexGrid;
using platform::vbRgb;

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
// Shown for a gas without a value. fillHistoryTable also compares judgements with it to choose
// their alignment, so the text matters beyond display.
const QString kDashes = QStringLiteral("-----");
const QString kStars = QStringLiteral("*****");

QString text(int number) {
    return modMain::LoadResText(number);
}

QString generalDate(platform::OleDate date) {
    return modMain::DateText(date, QStringLiteral("General Date"));
}

// A value that is not a date gives an empty text instead of being converted.
QString generalDate(const QVariant& v) {
    return records::isDateValue(v) ? generalDate(records::toOleDate(v)) : QString();
}

// Texts into one row from firstCol on; with fillRest the last one also fills the columns after it.
void setRowTexts(FlexGrid& grid, int row, int firstCol, bool fillRest, const QStringList& texts) {
    platform::SetGridRowTexts(grid, row, firstCol, fillRest, QVariantList(texts.cbegin(), texts.cend()));
}

// A cell without a colour of its own reads as 0, the same 0 that GetEventCodeColor returns for no
// colour.
long colorOf(const FlexGrid& grid, int row, int col) {
    const auto c = grid.cellBackColor(row, col);
    return c ? platform::fromQColor(*c) : 0;
}

// Colour 0 removes the cell's own colour, so black cannot be set this way.
void setColor(FlexGrid& grid, int row, int col, long color) {
    grid.setCellBackColor(row, col,
                          color == 0 ? std::nullopt : std::optional<QColor>(platform::toQColor(color)));
}

// Resets the grid to an empty sheet of the given shape with its heading row and column.
void reshape(FlexGrid& grid, int rows, int cols) {
    grid.setRows(0);  // no old rows to carry over into the new shape
    grid.setCols(cols);
    grid.setRows(rows);
    // The same grids serve every kind of log, and several fills hide columns at their end. A
    // hidden column would otherwise stay hidden for the next log.
    for (int c = 0; c < cols; ++c) grid.setColHidden(c, false);
}

// The trend tables: every column centred, the time left, the head row centred.
void alignTrendTable(FlexGrid& grid) {
    for (int c = 0; c < grid.cols(); ++c) grid.setColAlignment(c, c == 1 ? kLeft : kCentre);
    // Comes after the column alignment, so the heading over the left-aligned time column is
    // centred too.
    grid.setCellAlignment(0, 0, 0, grid.cols() - 1, kCentre);
}

}  // namespace

// The ranges include both ends and are tested before the single codes. For example, -195 falls in
// the first range and gives 160 + 256 * 160 = 41120, -104 gives 255, and a code not listed, such
// as -110, gives 0.
long DataViewControl::GetEventCodeColor(qint32 code, long currentColor) {
    // These two codes are the only ones that look at the present colour: a cell already coloured
    // turns grey, an uncoloured one stays as it is.
    if (code == 0 || code == -101) return currentColor != 0 ? vbRgb(192, 192, 192) : 0;
    if (code >= -197 && code <= -193) return vbRgb(160, 160, 0);
    if ((code >= -136 && code <= -130) || (code >= -157 && code <= -150)) return vbRgb(128, 128, 128);
    switch (code) {
        case -107:
            return vbRgb(255, 64, 64);
        case -106:
            return vbRgb(192, 128, 192);
        case -105:
            return vbRgb(255, 192, 192);
        case -104:
            return vbRgb(255, 0, 0);
        case -103:
            return vbRgb(255, 128, 0);
        case -102:
            return vbRgb(64, 192, 128);
        default:
            return 0;
    }
}

void DataViewControl::setSummaryRow(int row, const QStringList& texts, bool fillRest) {
    setRowTexts(*m_page.vfgSummary, row, 0, fillRest, texts);
}

// ---- ShowBrowseTable ---------------------------------------------------------------------------

void DataViewControl::ShowBrowseTable() {
    platform::Hourglass hourglass;
    FlexGrid& browse = *m_page.vfgBrowse;
    // fillTable leaves the grid alone while the graph is on, so columns hidden by an earlier fill
    // are brought back here and not only in reshape.
    for (int c = 0; c < browse.cols(); ++c) browse.setColHidden(c, false);
    const qint32 kind = SelectedDataType();
    // Only an interval table that was cut sets this again; without the reset the end date of an
    // earlier log would linger.
    m_sampledUntil = 0;
    // The summary has to come first. The interval fill then corrects its rows 2 and 6, and the
    // sensor history builds the whole of it, which a later fillSummary would wipe out.
    fillSummary(kind);
    fillTable(kind);
}

void DataViewControl::fillTable(qint32 kind) {
    FlexGrid& browse = *m_page.vfgBrowse;
    // Painting stays suspended for the whole fill and comes back on every way out.
    FlexGrid::Update quiet(browse);
    // With the graph on, the old rows and their dates stay together untouched.
    if (tableOn()) {
        // Emptied for every kind, so that a drill-down cannot pick up dates of the log shown
        // before.
        m_rowDates.clear();
        try {
            switch (kind) {
                case records::kTypeInterval:
                    fillIntervalTable();
                    break;
                case records::kTypeAlarmTrend:
                    fillAlarmTable();
                    break;
                case records::kTypeSnapShot:
                    fillSnapShotTable();
                    break;
                case records::kTypeHistory:
                    fillHistoryTable(false);
                    break;
                case records::kTypeBump:
                    fillHistoryTable(true);
                    break;
                case records::kTypeAlarmEvents:
                case records::kTypeTroubleEvents:
                case records::kTypePowerEvents:
                case records::kTypeSensorHistory:
                    fillEventTable(kind);
                    break;
                default:
                    break;
            }
        } catch (const std::exception& e) {
            // A database that cannot be read leaves the table as far as it was filled; the opening
            // tells the user and offers nothing more of the log.
            qCWarning(lcCaught) << "data table of kind" << kind << "not filled:" << e.what();
            // Set here but not cleared by a later fill that succeeds, so one failure stays known
            // for the rest of the opening.
            m_tableUnread = true;
        }
    }
    // Stands outside the test above, so the table is emptied for this kind even while the graph is
    // on.
    if (kind == records::kTypeBarHole) browse.clear();
}

// ---- Summary -----------------------------------------------------------------------------------

void DataViewControl::fillSummary(qint32 kind) {
    FlexGrid& grid = *m_page.vfgSummary;
    FlexGrid::Update quiet(grid);
    // Also covers the sensor history, which returns below without writing anything: its summary is
    // then blank until fillEventTable builds it.
    grid.clear();
    grid.setMergeCells(false);
    // Writes three rows from serialRow on and works with any log object that offers GasBaseInfo. A
    // start at 1 fills rows 1 to 3, a start at 3 fills rows 3 to 5.
    auto identity = [&](auto& log, int serialRow) {
        setSummaryRow(serialRow, {text(5608), log.GasBaseInfo(records::kBaseSerialNo).toString()}, true);
        setSummaryRow(serialRow + 1, {text(5609), log.GasBaseInfo(records::kBaseStationID).toString()}, true);
        setSummaryRow(serialRow + 2, {text(5610), log.GasBaseInfo(records::kBaseUserID).toString()}, true);
    };
    auto plainFinish = [&] {
        grid.setCellAlignment(0, 0, 0, grid.cols() - 1, kCentre);
        grid.setCellAlignment(1, 0, 3, grid.cols() - 1, kLeft);
    };
    auto headRow = [&] { setSummaryRow(0, {text(5604), text(5605)}, true); };
    auto eventSummary = [&](auto& log) {
        reshape(grid, 5, 2);
        headRow();
        identity(log, 1);
        setSummaryRow(4, {text(5668), generalDate(log.GasBaseInfo(records::kBaseDates))}, true);
        plainFinish();
    };

    switch (kind) {
        case records::kTypeInterval:
        // This kind shares the interval log object and its summary layout; fillTrendSummary only
        // differs in the count row.
        case records::kTypeBarHole:
            fillTrendSummary(kind);
            return;
        case records::kTypeAlarmTrend:
            FillAlarmSummary(grid, AlarmData());
            return;
        case records::kTypeHistory:
        case records::kTypeBump:
            eventSummary(HistoryData());
            return;
        case records::kTypeAlarmEvents:
            eventSummary(AlarmEventData());
            return;
        case records::kTypeTroubleEvents:
            eventSummary(TroubleEventData());
            return;
        case records::kTypePowerEvents:
            eventSummary(PowerEventData());
            return;
        case records::kTypeSnapShot: {
            clsSnapShot& log = SnapData();
            reshape(grid, 6, 2);
            headRow();
            setSummaryRow(1, {text(5606), log.GasBaseInfo(records::kBaseNames).toString()}, true);
            setSummaryRow(2, {text(5607), generalDate(log.GasBaseInfo(records::kBaseDates))}, true);
            identity(log, 3);
            plainFinish();
            return;
        }
        case records::kTypeSensorHistory:
            return;  // built with its table
        default:
            // A kind not listed gets a single empty cell and a hidden grid, so no summary of
            // another log is left in view.
            reshape(grid, 1, 1);
            grid.hide();
            return;
    }
}

void DataViewControl::fillTrendSummary(qint32 kind) {
    FlexGrid& grid = *m_page.vfgSummary;
    clsInterval& log = IntervalData();
    const records::LogHeader& h = log.Header();
    auto base = [&](int field) { return log.GasBaseInfo(field); };
    const GasSlots gas(h);
    const int rows = 16;
    reshape(grid, rows, 5);
    grid.setMergeCells(true);

    setSummaryRow(0, {text(5604), text(5605)}, true);
    setSummaryRow(1, {text(5606), base(records::kBaseNames).toString()}, true);
    // A log whose end date is bad shows its start and the separator with nothing after it.
    const platform::OleDate last = h.Last;
    setSummaryRow(2,
                  {text(5607), generalDate(h.Dates) + text(5676) +
                                   (last == platform::kBadDate ? QString() : generalDate(last))},
                  true);
    setSummaryRow(3, {text(5608), base(records::kBaseSerialNo).toString()}, true);
    setSummaryRow(4, {text(5609), base(records::kBaseStationID).toString()}, true);
    setSummaryRow(5, {text(5610), base(records::kBaseUserID).toString()}, true);
    // Samples and events are added as 64-bit numbers, so two large 32-bit counts cannot overflow.
    // fillIntervalTable later replaces this figure with one that leaves out the hidden rows.
    if (kind == records::kTypeBarHole)
        setSummaryRow(6, {kDashes, kDashes}, true);
    else
        setSummaryRow(6, {text(5611), QString::number(qint64(log.DataCount()) + log.EventCount())}, true);
    setSummaryRow(7, {text(5612), base(records::kBaseInterval).toString()}, true);

    // This array has two meanings in turn. For rows 8 to 13 a slot is shown when it has a recorded
    // maximum; setPointRows then overwrites it with the Enable flags for the warning and alarm
    // rows. That call must therefore stay after the rows that use the first meaning.
    std::array<bool, 5> shown{};
    auto setPointRows = [&](int warningRow) {
        for (int s = 0; s < 5; ++s) shown[size_t(s)] = gas[s].Enable;
        QStringList warning{text(5642)}, alarmRow{text(5643)};
        for (int s = 0; s < 4; ++s) {
            warning << (shown[size_t(s)] ? gas.valueText(s, gas[s].Warning) : kDashes);
            alarmRow << (shown[size_t(s)] ? gas.valueText(s, gas[s].Alarm) : kDashes);
        }
        setSummaryRow(warningRow, warning, false);
        setSummaryRow(warningRow + 1, alarmRow, false);
    };

    for (int s = 0; s < 5; ++s) shown[size_t(s)] = gas[s].Max != records::kNoData;
    // The first gas column stands for slot 0, or for slot 4 when only that one of the two has a
    // maximum. With slot 4 recorded and slot 0 not, first is 4 and both the caption and the
    // average come from there.
    const int first = (shown[4] && !shown[0]) ? 4 : 0;
    auto ruleB = [&](int s, float v) { return shown[size_t(s)] ? gas.gasText(s, v) : kDashes; };
    setSummaryRow(8, {text(5750), gas.caption(first), gas.caption(1), gas.caption(2), gas.caption(3)}, false);

    // The unit is joined here because this column may show slot 4, while the loop further down
    // takes units by column and would use the one of slot 0.
    QStringList avg{text(5613), modGasCommon::WithUnit(ruleB(first, gas[first].Avr), gas[first].Unit)};
    for (int s = 1; s < 4; ++s) avg << ruleB(s, gas[s].Avr);
    setSummaryRow(9, avg, false);

    QString max1, maxDate1;
    int used = 0;
    // The maximum turns to slot 4 more readily than the average does: a value above 0 there is
    // enough, even when slot 0 has its own. With 3 in slot 4 and 100 in slot 0, the row shows 3.
    // The variable used keeps the slot chosen, so that the unit fits the number.
    if ((gas[4].Max > 0 && shown[4]) || !shown[0]) {
        used = 4;
        max1 = gas.gasText(4, gas[4].Max);
        maxDate1 = modMain::FormatMaxDate(gas[4].Max, gas[4].MaxDate);
    } else {
        max1 = ruleB(0, gas[0].Max);
        maxDate1 = shown[0] ? modMain::FormatMaxDate(gas[0].Max, gas[0].MaxDate) : kDashes;
    }
    QStringList max{text(5614), modGasCommon::WithUnit(max1, gas[used].Unit)};
    QStringList maxDate{text(5663), maxDate1};
    for (int s = 1; s < 4; ++s) {
        max << ruleB(s, gas[s].Max);
        maxDate << (shown[size_t(s)] ? modMain::FormatMaxDate(gas[s].Max, gas[s].MaxDate) : kDashes);
    }
    setSummaryRow(10, max, false);
    setSummaryRow(11, maxDate, false);
    // Only slot 1 has its minimum shown; the other columns carry stars, not dashes, whatever their
    // slots hold.
    setSummaryRow(12, {text(5615), kStars, shown[1] ? gas.valueText(1, gas[1].Min) : kDashes, kStars, kStars},
                  false);
    setSummaryRow(13,
                  {text(5664), kStars,
                   shown[1] ? modMain::FormatMinDate(gas[1].Min, gas[1].MinDate) : kDashes, kStars, kStars},
                  false);
    setPointRows(14);

    // Units after the numbers, the grey caption row, alignment and merging.
    for (int r = 9; r < rows; ++r)
        for (int c = 1; c <= 4; ++c) {
            const QString t = grid.textMatrix(r, c);
            // Column c shows slot c - 1, so a plain "12" in column 2 gets the unit of slot 1.
            // Dashes, stars, dates and texts that already end in a unit are not numeric and stay
            // as they are.
            if (platform::isNumeric(t)) grid.setTextMatrix(r, c, t + QLatin1Char(' ') + gas[c - 1].Unit);
        }
    for (int c = 1; c < 5; ++c) setColor(grid, 8, c, vbRgb(224, 224, 224));
    grid.setCellAlignment(0, 0, 0, 4, kCentre);
    grid.setCellAlignment(1, 0, 7, 4, kLeft);
    grid.setCellAlignment(8, 1, rows - 1, 4, kCentre);
    // The two date rows lie inside the block just centred, so they must be set to the left after
    // it.
    grid.setCellAlignment(11, 0, 11, 4, kLeft);
    grid.setCellAlignment(13, 0, 13, 4, kLeft);
    // Rows 0 to 7 hold one value across the gas columns. Below them neighbouring gases can have
    // equal texts, such as dashes, that have to remain separate cells.
    for (int r = 0; r < rows; ++r) grid.setMergeRow(r, r <= 7);
    // Slots 2 and 3 are filled like the others and then hidden, so their texts are still in the
    // grid.
    grid.setColHidden(3, true);
    grid.setColHidden(4, true);
}

// ---- Interval trend ----------------------------------------------------------------------------

void DataViewControl::fillIntervalTable() {
    clsInterval& log = IntervalData();
    FlexGrid& grid = *m_page.vfgBrowse;
    const GasSlots gas(log.Header());
    const bool eventOnly = m_page.chkEvent->isChecked();
    const bool debug = m_host.debugSwitch && m_host.debugSwitch();
    const qint32 dataCount = log.DataCount(), eventCount = log.EventCount();

    // Room for every row at once; the count is trimmed to the rows the table holds at the end.
    reshape(grid, 1 + (eventOnly ? 0 : dataCount) + eventCount, 6);
    // Decides the heading only. Each sample row chooses its own slot for column 2 by its unit.
    const int first = (gas[0].Max == records::kNoData && gas[4].Max != records::kNoData) ? 4 : 0;
    setRowTexts(grid, 0, 0, false,
                {text(5620), text(5621), gas.caption(first), gas.caption(1), gas.caption(2), gas.caption(3)});

    DateTexts dates;
    // Samples repeat their readings: each (column, unit, reading) is formatted once.
    QHash<quint64, QString> cellTexts;
    // The key holds the raw bits of the reading in bits 0 to 31, the negated unit code as one byte
    // above them and the column from bit 40 on. Column 3 with unit -2 gives 3 << 40 and 2 << 32
    // plus the reading. Unit codes must differ within that byte, or two units would share a text.
    // The returned reference is to be used at once, because a later insert may move the entries.
    auto sampleCell = [&](int col, float unitCode, float value) -> const QString& {
        quint32 bits = 0;
        // Copies the bits without a pointer cast, which the aliasing rules of C++ would not allow.
        std::memcpy(&bits, &value, sizeof bits);
        const quint64 key = (quint64(col) << 40) | (quint64(quint8(-qint32(unitCode))) << 32) | bits;
        auto it = cellTexts.find(key);
        if (it != cellTexts.end()) return *it;
        return *cellTexts.insert(key, TrendCells::IntervalReading(gas, col, unitCode, value).text());
    };
    qint32 r = 0;
    // Remembers the coloured cells, because their left alignment can only be set after
    // alignTrendTable has centred the columns.
    std::vector<std::pair<int, int>> coloured;
    auto colour = [&](int row, int col, qint16 code) {
        // The colour already in the cell is passed on, since column 2 can be coloured twice in a
        // row: by slot 0 and then by slot 4.
        const long c = GetEventCodeColor(code, colorOf(grid, row, col));
        setColor(grid, row, col, c);
        if (c != 0) coloured.emplace_back(row, col);
    };

    IntervalRows rows(log, !eventOnly, debug);
    IntervalRows::Row entry;
    while (rows.next(entry)) {
        // Row 0 is the heading, so the first entry goes to row 1 and is also numbered 1.
        const int row = r + 1;
        grid.setTextMatrix(row, 0, QString::number(row));
        grid.setTextMatrix(row, 1, dates.general(entry.when));
        if (entry.sample) {
            const qint32 i = entry.index;
            // Column 2 is shared by slots 0 and 4, and the unit of the sample tells which one to
            // read. Columns 3 to 5 are fixed to slots 1 to 3, hence c - 2 below.
            const int col2Slot = TrendCells::IntervalSlot(2, entry.unit);
            grid.setTextMatrix(row, 2, sampleCell(2, entry.unit, log.GasValue(col2Slot, i).toFloat()));
            for (int c = 3; c <= 5; ++c)
                grid.setTextMatrix(row, c, sampleCell(c, entry.unit, log.GasValue(c - 2, i).toFloat()));
        } else {
            // Slot 4 has to come last: it reads back the text that slot 0 has just put into column
            // 2 and writes the joined text there.
            for (int g = 0; g < 5; ++g) {
                const qint16 c = entry.codes[size_t(g)];
                if (g < 4) {
                    const int col = g + 2;
                    // Only codes below kNoData are coloured, and range codes among them only with
                    // the debug switch. The text is written in either case.
                    if (c < records::kNoData && (debug || !modGasCommon::IsRangeCode(c))) colour(row, col, c);
                    grid.setTextMatrix(row, col, TrendCells::IntervalEventText(gas, g, c, debug));
                } else {
                    const TrendCells::CombustibleEvent joined =
                        TrendCells::IntervalCombustibleEvent(gas, grid.textMatrix(row, 2), c, debug);
                    if (joined.fifthGasCode) colour(row, 2, c);
                    grid.setTextMatrix(row, 2, joined.text);
                }
            }
            // Growing the list fills the gap with 0 for the sample rows. Events in rows 3 and 7
            // leave 8 entries, with 0 in rows 4 to 6. Sample rows after the last event lie beyond
            // the end of the list, so a reader must check the size first.
            if (size_t(row) >= m_rowDates.size()) m_rowDates.resize(size_t(row) + 1, 0);
            m_rowDates[size_t(row)] = entry.when;
        }
        ++r;
    }
    // Read after the loop, when the entries have all been passed and the number of hidden ones is
    // final.
    const qint32 h = rows.hidden();

    FlexGrid& summary = *m_page.vfgSummary;
    // A table that was cut gets the cut-off date as its end instead of the log's own. The row test
    // guards against a summary that does not have the trend layout.
    if (rows.cut() && log.Header().Last != platform::kBadDate && summary.rows() > 6) {
        m_sampledUntil = rows.cutOffDate();
        setRowTexts(summary, 2, 0, true,
                    {text(5607), generalDate(log.Header().Dates) + text(5676) + generalDate(m_sampledUntil)});
    }
    // With 100 samples, 5 events and 2 hidden entries the summary says 103. Event Only does not
    // lower the figure, as it counts the log and not the rows in view.
    if (summary.rows() > 6)
        setRowTexts(summary, 6, 0, true, {text(5611), QString::number(qint64(dataCount) + eventCount - h)});
    // A table cut at a fatal failure ends with its last row: nothing below it is shown or printed.
    grid.setRows(r + 1);

    alignTrendTable(grid);
    // Tables of 5401 rows or more, heading included, keep their coloured cells centred unless
    // CondensedView is on. Otherwise each of these cells is aligned on its own.
    if (grid.rows() < 5401 || records::CondensedView)
        for (const auto& [row, col] : coloured)
            if (row < grid.rows()) grid.setCellAlignment(row, col, row, col, kLeft);
    // These columns hold slots 2 and 3, the same ones that the summary hides.
    grid.setColHidden(4, true);
    grid.setColHidden(5, true);
}

// ---- Alarm trend -------------------------------------------------------------------------------

void DataViewControl::fillAlarmTable() {
    FillAlarmTable(*m_page.vfgBrowse, AlarmData());
    scrollAlarmMoment();
}

void DataViewControl::scrollAlarmMoment() {
    FlexGrid& grid = *m_page.vfgBrowse;
    // A table too short to reach the alarm row stays at its top; a longer one then moves so that
    // this row is in the middle.
    grid.scrollToTop();
    if (grid.rows() > kAlarmMomentRow)
        grid.scrollTo(grid.model()->index(kAlarmMomentRow, 1), QAbstractItemView::PositionAtCenter);
}

// ---- Snapshot ----------------------------------------------------------------------------------

void DataViewControl::fillSnapShotTable() {
    clsSnapShot& log = SnapData();
    FlexGrid& grid = *m_page.vfgBrowse;
    const GasSlots gas(log.Header());
    reshape(grid, 3, 6);
    // Slot 4 takes the first gas column when slot 0 has no reading. Heading, value and state all
    // go through columnSlots, so they cannot come from different slots.
    const int f = log.GasValue(0).toFloat() == records::kNoData ? 4 : 0;
    const int columnSlots[4] = {f, 1, 2, 3};
    QStringList head{text(5620), text(5621)},
        values{QStringLiteral("1"), generalDate(log.GasBaseInfo(records::kBaseDates))};
    for (int s : columnSlots) {
        head << gas.caption(s);
        values << modGasCommon::WithUnit(gas.gasText(s, log.GasValue(s).toFloat()), gas[s].Unit);
    }
    setRowTexts(grid, 0, 0, false, head);
    setRowTexts(grid, 1, 0, false, values);
    for (int i = 0; i < 4; ++i) {
        // One code feeds both the text and the colour, so the two agree.
        const qint16 code = modGasCommon::ShownStateCode(log.GasEvent(columnSlots[i], 0).toDouble());
        grid.setTextMatrix(2, i + 2, gas.valueText(columnSlots[i], code));
        // The present colour is given as 0, so codes 0 and -101 leave the cell uncoloured here
        // instead of grey.
        setColor(grid, 2, i + 2, GetEventCodeColor(code, 0));
    }
    alignTrendTable(grid);
    grid.setColHidden(4, true);
    grid.setColHidden(5, true);
}

// ---- Calibration history and bump test ---------------------------------------------------------

void DataViewControl::fillHistoryTable(bool bump) {
    clsHistory& log = HistoryData();
    FlexGrid& grid = *m_page.vfgBrowse;
    const GasSlots gas(log.Header());
    // A bump test takes three rows for each record (before, after and judgement), a calibration
    // two. Record i starts at per * i + 1, so the third bump record, i = 2, fills rows 7 to 9.
    const int per = bump ? 3 : 2;
    const int n = log.DataCount();
    reshape(grid, per * n + 1, 8);
    setRowTexts(grid, 0, 0, false,
                {text(5620), text(5621), QString(), gas.caption(0), gas.caption(1), gas.caption(2),
                 gas.caption(3), gas.caption(4)});
    // Every gas the record holds, each cell as paper and export write it.
    std::vector<std::array<bool, 5>> centred(size_t(per * n + 1));
    for (int i = 0; i < n; ++i) {
        const int row = per * i + 1;
        QStringList before{QString::number(i + 1), generalDate(log.Dates(i)), text(bump ? 5682 : 5633)};
        QStringList after{QString(), QString(), text(bump ? 5681 : 5634)};
        QStringList judge{QString(), QString(), text(5683)};
        for (int g = 0; g < 5; ++g) {
            const HistoryCells::Reading b = HistoryCells::Before(log, g, i);
            const HistoryCells::Reading a = HistoryCells::After(log, g, i);
            before << b.text;
            after << a.text;
            // Worked out for calibrations too, but only a bump test has a row to write it to.
            judge << HistoryCells::Judge(log.Judge(g, i));
            centred[size_t(row)][size_t(g)] = b.centred();
            centred[size_t(row + 1)][size_t(g)] = a.centred();
            if (bump) centred[size_t(row + 2)][size_t(g)] = judge.back() == kDashes;
        }
        setRowTexts(grid, row, 0, false, before);
        setRowTexts(grid, row + 1, 0, false, after);
        if (bump) setRowTexts(grid, row + 2, 0, false, judge);
    }
    const int rows = grid.rows();
    for (int r = 1; r < rows; ++r) {
        // Shades the before and after rows of a bump test and leaves the judgement row plain. For
        // a calibration only the before row is shaded.
        const bool grey = bump ? (r % 3 != 0) : (r % 2 == 1);
        if (grey)
            for (int c = 1; c < 8; ++c) setColor(grid, r, c, vbRgb(240, 240, 240));
    }
    // The steps go from coarse to fine: everything is centred, then the date and label columns go
    // left, then each gas cell not marked as centred. Another order would undo the finer settings.
    grid.setCellAlignment(0, 0, rows - 1, 7, kCentre);
    // A log without records has only its heading, and the range from row 1 to row 0 would be
    // reversed.
    if (rows > 1) grid.setCellAlignment(1, 1, rows - 1, 2, kLeft);
    for (int r = 1; r < rows; ++r)
        for (int g = 0; g < 5; ++g)
            if (!centred[size_t(r)][size_t(g)]) grid.setCellAlignment(r, g + 3, r, g + 3, kLeft);
}

// ---- Event logs and the sensor history ---------------------------------------------------------

void DataViewControl::fillEventTable(qint32 kind) {
    FlexGrid& grid = *m_page.vfgBrowse;
    const int cols = kind == records::kTypeSensorHistory ? 5 : kind == records::kTypePowerEvents ? 3 : 4;
    reshape(grid, 1, cols);
    const EventTable events = EventTable::Of(kind);
    setRowTexts(grid, 0, 0, false, QStringList{text(5620), text(5621)} + events.heads);
    // The later settings override the earlier ones, so the heading row comes last and is centred
    // in every column.
    auto align = [&] {
        grid.setCellAlignment(0, 0, grid.rows() - 1, cols - 1, kLeft);
        grid.setCellAlignment(0, 0, grid.rows() - 1, 0, kCentre);
        if (kind == records::kTypeSensorHistory) grid.setCellAlignment(0, 4, grid.rows() - 1, 4, kCentre);
        grid.setCellAlignment(0, 0, 0, cols - 1, kCentre);
    };
    // Done before the database is touched, so the heading is aligned even if opening or reading
    // fails or the fill returns early.
    align();

    platform::Database db = platform::Database::open(modMain::DatabasePath);
    // A failure here or in the later reads is left to fillTable, which catches it and keeps the
    // rows filled so far.
    const platform::RecordSet headRow =
        db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {qint64(SelectedSeqNo())});
    // Without a head record the number is 0, and the event rows are asked for with that.
    const qint64 relNo = headRow.rowCount() > 0 ? headRow.toInt(0, "SeqNo") : 0;
    const auto field = &EventTable::field;
    auto dateText = [](const platform::RecordSet& rs, int row) {
        return rs.isNull(row, QStringLiteral("Dates")) ? QString() : generalDate(rs.toDate(row, "Dates"));
    };
    // This kind has no log object of its own, so its summary comes straight from the head record.
    // Without that record the labels stay and the values are empty.
    if (kind == records::kTypeSensorHistory) {
        FlexGrid& summary = *m_page.vfgSummary;
        FlexGrid::Update quiet(summary);
        reshape(summary, 4, 2);
        setRowTexts(summary, 0, 0, true, {text(5604), text(5605)});
        const bool found = headRow.rowCount() > 0;
        setRowTexts(summary, 1, 0, true, {text(5608), found ? field(headRow, 0, "SerialNo") : QString()});
        setRowTexts(summary, 2, 0, true, {text(5610), found ? field(headRow, 0, "UserID") : QString()});
        setRowTexts(summary, 3, 0, true, {text(5668), found ? dateText(headRow, 0) : QString()});
        summary.setCellAlignment(0, 0, 0, 1, kCentre);
        summary.setCellAlignment(1, 0, 3, 1, kLeft);
        // Tested before the rows are read, so a database without this table shows just the heading
        // and the summary and is not taken for a failed read.
        if (!db.tableExists(events.table)) return;
    }
    const platform::RecordSet rows = events.rows(db, relNo);
    grid.setRows(rows.rowCount() + 1);
    // k is the grid row and the number shown, r = k - 1 the record, since row 0 of the grid is the
    // heading.
    for (int k = 1; k <= rows.rowCount(); ++k) {
        const int r = k - 1;
        QStringList cells{QString::number(k), dateText(rows, r)};
        // The row is still shown; the flag only notes that one of its dates could not be read, and
        // later good rows do not clear it.
        if (rows.isUnreadableDate(r, QStringLiteral("Dates"))) m_datesUnread = true;
        if (kind == records::kTypeAlarmEvents || kind == records::kTypeTroubleEvents) {
            // An empty type gives an empty cell; it is not read as code 0, which would have a text
            // of its own.
            cells << field(rows, r, "GasName")
                  << (rows.isNull(r, "Alarm_Type")
                          ? QString()
                          : modGasCommon::EventCodeText(qint32(rows.toInt(r, "Alarm_Type"))));
        } else if (kind == records::kTypePowerEvents) {
            // Three outcomes: empty for a null, otherwise ON or OFF. Without the null test an
            // unknown state would have to show as one of the two.
            cells << (rows.isNull(r, "Power_Type")   ? QString()
                      : rows.toBool(r, "Power_Type") ? QStringLiteral("ON")
                                                     : QStringLiteral("OFF"));
        } else {
            cells << field(rows, r, "SensorNo") << field(rows, r, "GasName") << field(rows, r, "FullScale");
        }
        setRowTexts(grid, k, 0, false, cells);
    }
    // Repeated because the first call covered the heading row only, before the event rows existed.
    align();
}
