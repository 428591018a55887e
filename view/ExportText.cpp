/*
 * Turns one log into lines of separated cells: a head and, except for a bar hole, a table.
 * MakeExportText picks the builder by the log's kind, and the builders lay out their cells with
 * Lines. Only intervalText uses the Writer and the yield callback, sending its text in pieces; the
 * other builders return their whole text even when a Writer was passed. Writer gathers UTF-8 bytes
 * and hands them to the device in large blocks, so what is left below a block waits for a call to
 * flush.
 */
#include "view/ExportText.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QStringList>

#include <array>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/VbFormat.h"
#include "records/HistoryCells.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsHistory.h"
#include "records/clsInterval.h"
#include "records/clsSnapShot.h"
#include "view/DateTexts.h"
#include "view/EventTable.h"
#include "view/GasSlots.h"
#include "view/IntervalRows.h"
#include "view/TrendCells.h"

namespace ExportText {

namespace {

// 262144 bytes: rows are short, so Writer saves them up to this size instead of calling the device
// for each one.
constexpr qint64 kFlushBytes = 256 * 1024;
constexpr int kYieldEveryMs = 8;
const QString kCrLf = QStringLiteral("\r\n");
const QString kDashes = QStringLiteral("-----");

QString text(int number) {
    return modMain::LoadResText(number);
}

// Serves the heads and the history and event tables. The trend rows use DateTexts::full for speed,
// so both must keep the same pattern or one export would show two date forms.
QString exportDate(platform::OleDate date) {
    return modMain::DateText(date, QStringLiteral("yyyy/mm/dd hh:nn:ss"));
}

// A value that holds no date gives an empty cell rather than a made-up date.
QString dateField(const QVariant& v) {
    return records::isDateValue(v) ? exportDate(records::toOleDate(v)) : QString();
}

// A converted reading written as the runtime writes a double: up to 15 significant digits.
QString plainNumber(double value) {
    // The 'g' format drops trailing zeros, and 15 digits hide the binary rounding of a double:
    // 12.5 stays 12.5 and 0.1 stays 0.1.
    return QString::number(value, 'g', 15);
}

// Lines joined by the separator, each ending CR LF.
class Lines {
public:
    explicit Lines(QChar separator) : m_sep(separator) {}
    void line(const QStringList& cells) {
        m_text += cells.join(m_sep);
        m_text += kCrLf;
    }
    void empty() { m_text += kCrLf; }
    // The reference is not const on purpose: intervalText passes it to its put step, which empties
    // the text once it has been handed on.
    QString& text() { return m_text; }
    QChar sep() const { return m_sep; }

private:
    QChar m_sep;
    QString m_text;
};

// One value cell of a data row: the value with its unit, or with unit columns the value and the
// unit in a cell of its own (empty after a value that is no number).
void valueCell(QStringList& cells, const QString& value, const QString& unit, bool unitColumns) {
    // With unit columns each value takes two cells, so the heads add a blank cell after the first
    // gas and event rows add one before each text. Change these places together or the columns
    // drift apart.
    if (unitColumns) {
        cells << value << unit;
    } else {
        cells << value + unit;
    }
}

// A reading's cell as the table shows it; with lel, the fifth gas's vol% reading that stands in
// for the combustible gas is written converted to %LEL (dashes without a ratio to convert with).
void readingCell(QStringList& cells, const GasSlots& gas, const TrendCells::Reading& cell, bool lel,
                 bool unitColumns) {
    if (lel && cell.fifthGasVol) {
        // The ratio comes from slot 0, the combustible gas, not from the fifth gas's own slot,
        // since the result is to be read as that gas's %LEL. An empty result leads to dashes with
        // an empty unit, so that no unit stands beside a missing number.
        const auto converted = modGasCommon::VolToLel(cell.reading, gas[0].Ratio);
        valueCell(cells, converted ? plainNumber(*converted) : kDashes,
                  converted ? gas.unitText(0, modGasCommon::kRangeLel, cell.reading) : QString(),
                  unitColumns);
    } else {
        valueCell(cells, cell.value, cell.unit, unitColumns);
    }
}

// Below the count of a trend log's data, the words that tell when its trend file does not hold what
// the log stored (as the screen and the printed page tell it); nothing for a file as stored.
void trendFileLine(Lines& lines, const records::TrendFileReading& reading) {
    const QString note = records::TrendFileNote(reading);
    if (!note.isEmpty()) lines.line({note});
}

// The lines of a log's head that name where it was recorded: serial number, station and user.
template <class Log>
void instrumentLines(Lines& lines, const Log& log) {
    // A template, because the interval, alarm, history and snapshot logs need only share a
    // GasBaseInfo method that takes these keys.
    lines.line({text(5608), log.GasBaseInfo(records::kBaseSerialNo).toString()});
    lines.line({text(5609), log.GasBaseInfo(records::kBaseStationID).toString()});
    lines.line({text(5610), log.GasBaseInfo(records::kBaseUserID).toString()});
}

// ---- Interval trend and bar hole ---------------------------------------------------------------

struct TrendChannels {
    // Indexed by gas slot, 0 to 4; intervalText sets an entry when the slot's Max is not kNoData.
    std::array<bool, 5> present{};
};

// line is the slot that gives the caption and the average, x the slot for the minimum and the set
// points. They differ only in the first row when slot 4 stands in for slot 0: the call is then (4,
// 0).
QStringList intervalGasLine(const GasSlots& gas, const TrendChannels& ch, int line, int x) {
    auto measured = [&](int c, float v) { return modGasCommon::WithUnit(gas.gasText(c, v), gas[c].Unit); };
    auto setPoint = [&](int c, float v) { return modGasCommon::WithUnit(gas.valueText(c, v), gas[c].Unit); };
    // m is the slot of the maximum. In the first row it moves to slot 4 when slot 0 is absent, or
    // when slot 4 is present with a maximum above 0. With both present and gas[4].Max at 3, the
    // average and minimum come from slot 0 but the maximum and its date from slot 4.
    int m = x;
    if (x == 0 && (!ch.present[0] || (ch.present[4] && gas[4].Max > 0))) m = 4;
    // The eight cells follow the order of the eight heads that intervalText writes above them:
    // caption, average, maximum and its date, minimum and its date, warning, alarm. A slot without
    // data gives dashes, so the row keeps its length.
    QStringList cells{gas.caption(line)};
    cells << (ch.present[line] ? measured(line, gas[line].Avr) : kDashes);
    cells << (ch.present[m] ? measured(m, gas[m].Max) : kDashes);
    cells << (ch.present[m] ? modMain::FormatMaxDate(gas[m].Max, gas[m].MaxDate) : kDashes);
    cells << (ch.present[x] ? measured(x, gas[x].Min) : kDashes);
    cells << (ch.present[x] ? modMain::FormatMinDate(gas[x].Min, gas[x].MinDate) : kDashes);
    cells << (ch.present[x] ? setPoint(x, gas[x].Warning) : kDashes);
    cells << (ch.present[x] ? setPoint(x, gas[x].Alarm) : kDashes);
    return cells;
}

// With a Writer the text goes out in pieces and the returned string is empty; without one the
// whole text is returned. The caller has to know which of the two it asked for.
QString intervalText(const Source& s, QChar sep, Variant variant, Writer* out,
                     const std::function<void()>& yield) {
    clsInterval& log = *s.interval;
    const GasSlots gas(log.Header());
    TrendChannels ch;
    for (int c = 0; c < 5; ++c) ch.present[size_t(c)] = gas[c].Max != records::kNoData;
    // Slot 4 heads the first column only when slot 0 has no data and slot 4 has some. With neither
    // present it stays 0 and the row is filled with dashes.
    const int first = (!ch.present[0] && ch.present[4]) ? 4 : 0;
    // The conversion to %LEL applies only under the combustible gas's caption. When the column is
    // headed by the fifth gas itself, its readings stay as they are.
    const bool lel = variant.lel && first == 0;
    const bool unitColumns = variant.unitColumns;

    Lines lines(sep);
    lines.line({TitleLine(s.kind)});
    lines.line({text(5604), text(5605)});
    lines.line({text(5606), log.GasBaseInfo(records::kBaseNames).toString()});
    // kBadDate here means that no end is known; the period line then shows its start and the
    // joining text with nothing after it.
    platform::OleDate last = records::toOleDate(log.GasBaseInfo(records::kBaseLast));
    if (s.kind == records::kTypeInterval && last != platform::kBadDate) {
        // The table ends at a fatal failure, and so does the sampling it names: a first walk finds
        // where, before the lines above the rows are written.
        IntervalRows ahead(log, true, s.debug);
        IntervalRows::Row row;
        // The body is empty because only the end state matters: cut and cutOffDate are asked once
        // the walk has run through.
        while (ahead.next(row)) {
        }
        if (ahead.cut()) last = ahead.cutOffDate();
    }
    lines.line({text(5607), dateField(log.GasBaseInfo(records::kBaseDates)) + text(5676) +
                                (last == platform::kBadDate ? QString() : exportDate(last))});
    instrumentLines(lines, log);
    // The sum is made in 64 bits. Samples and events are counted together, as they also share the
    // row numbers of the table below; a bar hole has no such rows and shows dashes.
    if (s.kind == records::kTypeInterval)
        lines.line({text(5611), QString::number(qint64(log.DataCount()) + log.EventCount())});
    else
        lines.line({kDashes, kDashes});
    trendFileLine(lines, log.TrendFile());
    lines.line({text(5612), log.GasBaseInfo(records::kBaseInterval).toString()});
    lines.line(
        {text(5750), text(5613), text(5614), text(5663), text(5615), text(5664), text(5642), text(5643)});
    lines.line(intervalGasLine(gas, ch, first, 0));
    lines.line(intervalGasLine(gas, ch, 1, 1));
    lines.empty();
    // A bar hole ends after its gas lines, with one more blank line. It leaves before put exists,
    // so it has to serve both the Writer and the returned string itself.
    if (s.kind == records::kTypeBarHole) {
        lines.empty();
        if (!out) return lines.text();
        out->write(lines.text());
        return QString();
    }
    // The blank head stands over the unit of the first gas. The unit of the second gas is the last
    // cell of a row and gets no head, so with unit columns a head has five cells and a row six.
    QStringList head{text(5620), text(5621), gas.caption(first)};
    if (unitColumns) head << QString();
    head << gas.caption(1);
    lines.line(head);

    QString result;
    // Hands a chunk on and then empties it, so the text passed in must not be needed afterwards.
    // With a Writer, result stays empty and a long log is never held as one string here.
    auto put = [&](QString& chunk) {
        if (out) {
            out->write(chunk);
        } else {
            result += chunk;
        }
        chunk.clear();
    };
    put(lines.text());

    qint64 counter = 0;
    QElapsedTimer sinceYield;
    sinceYield.start();
    QString row;
    QStringList cells;
    // Must live outside the loop: it remembers the last day's text, which spares formatting the
    // day again for each row of the same day.
    DateTexts dates;
    // A second walk from the start, as the first one is used up. It takes the same arguments, so
    // both stop at the same place and the period in the head agrees with the last rows.
    IntervalRows rows(log, true, s.debug);
    IntervalRows::Row entry;
    while (rows.next(entry)) {
        // yield may be an empty function, so it is tested before the call. The timer restarts
        // after it returns, so the time spent inside is not counted and about 8 ms of row work
        // lies between two calls.
        if (yield && sinceYield.elapsed() >= kYieldEveryMs) {
            yield();
            sinceYield.restart();
        }
        cells.clear();
        // The number is raised before use, so rows start at 1, and samples and events share one
        // count.
        cells << QString::number(++counter) << dates.full(entry.when);
        if (entry.sample) {
            // Columns are counted as in the row, where 0 is the number and 1 the date, so 2 and 3
            // are the two gas columns.
            for (int col = 2; col <= 3; ++col) {
                // Which slot feeds a column depends on the unit stored with the entry, so the slot
                // is looked up for each row and not fixed once from the head.
                const float v =
                    log.GasValue(TrendCells::IntervalSlot(col, entry.unit), entry.index).toFloat();
                readingCell(cells, gas, TrendCells::IntervalReading(gas, col, entry.unit, v), lel,
                            unitColumns);
            }
        } else {
            // An event row has text instead of readings. With unit columns the text goes into the
            // unit's cell and the value's cell stays blank, which keeps the row at six cells.
            for (int c = 0; c < 2; ++c) {
                QString t = TrendCells::IntervalEventText(gas, c, entry.codes[size_t(c)], s.debug);
                // The first column speaks for two slots: the text from code 0 is combined with the
                // code of slot 4, so an event of the fifth gas is shown there too.
                if (c == 0) t = TrendCells::IntervalCombustibleEvent(gas, t, entry.codes[4], s.debug).text;
                if (unitColumns) cells << QString();
                cells << t;
            }
        }
        row = cells.join(sep);
        row += kCrLf;
        put(row);
    }
    return result;
}

// ---- Alarm trend -------------------------------------------------------------------------------

QString alarmText(const Source& s, QChar sep, Variant variant) {
    const clsAlarm& log = *s.alarm;
    const GasSlots gas(log.Header());
    std::array<bool, 5> present{};
    // Presence is taken from Enable here, while the interval trend takes it from the stored
    // maximum.
    for (int c = 0; c < 5; ++c) present[size_t(c)] = gas[c].Enable;
    const bool unitColumns = variant.unitColumns;

    Lines lines(sep);
    lines.line({TitleLine(2)});
    lines.line({text(5604), text(5605)});
    lines.line({text(5606), log.GasBaseInfo(records::kBaseNames).toString()});
    lines.line({text(5616), dateField(log.GasBaseInfo(records::kBaseDates))});
    instrumentLines(lines, log);
    lines.line({text(5611), QString::number(log.DataCount())});
    trendFileLine(lines, log.TrendFile());
    lines.line({text(5612), log.GasBaseInfo(records::kBaseInterval).toString()});
    lines.line({text(5750), text(5642), text(5643)});
    // The first line is always that of slot 0; slot 4 gets no line of its own here, and a slot
    // that is not enabled shows dashes for its set points.
    for (int c = 0; c < 2; ++c) {
        auto setPoint = [&](float v) {
            return present[size_t(c)] ? modGasCommon::WithUnit(gas.valueText(c, v), gas[c].Unit) : kDashes;
        };
        lines.line({gas.caption(c), setPoint(gas[c].Warning), setPoint(gas[c].Alarm)});
    }
    lines.empty();
    QStringList head{text(5620), text(5621), gas.caption(0)};
    if (unitColumns) head << QString();
    head << gas.caption(1);
    lines.line(head);

    QStringList cells;
    DateTexts dates;
    for (int k = 0; k < log.DataCount(); ++k) {
        // All five slots are read for each moment, because AlarmReading chooses for itself which
        // of them a column shows.
        std::array<float, 5> v{};
        for (int g = 0; g < 5; ++g) v[size_t(g)] = log.value(g, k);
        cells.clear();
        cells << QString::number(k + 1) << dates.full(log.DateTimes(k));
        // The first column is always headed by slot 0, so variant.lel is passed on without the
        // check that intervalText makes; readingCell still converts only a reading marked as the
        // fifth gas's.
        for (int col = 2; col <= 3; ++col)
            readingCell(cells, gas, TrendCells::AlarmReading(gas, col, v), variant.lel, unitColumns);
        lines.line(cells);
    }
    return lines.text();
}

// ---- Calibration history and bump test ---------------------------------------------------------

QString historyText(const Source& s, QChar sep) {
    const clsHistory& log = *s.history;
    const GasSlots gas(log.Header());
    const bool bump = s.kind == records::kTypeBump;
    Lines lines(sep);
    lines.line({TitleLine(s.kind)});
    instrumentLines(lines, log);
    lines.line({text(5668), dateField(log.GasBaseInfo(records::kBaseDates))});
    lines.empty();

    // Every gas the record holds, each cell as the table and paper show it.
    QStringList head{text(5620), text(5621), QString()};
    // Three leading cells, the third blank above the row labels, and five gases make eight; each
    // line below is built to the same length.
    for (int g = 0; g < 5; ++g) head << gas.caption(g);
    lines.line(head);

    for (int i = 0; i < log.DataCount(); ++i) {
        // One record becomes two lines, or three for a bump test: four bump records give twelve
        // lines. The number and date stand only in the first, and blank cells keep the labels and
        // gases of the others in line.
        QStringList before{QString::number(i + 1), exportDate(log.Dates(i)), text(bump ? 5682 : 5633)};
        QStringList after{QString(), QString(), text(bump ? 5681 : 5634)};
        QStringList judge{QString(), QString(), text(5683)};
        for (int g = 0; g < 5; ++g) {
            before << HistoryCells::Before(log, g, i).text;
            after << HistoryCells::After(log, g, i).text;
            judge << HistoryCells::Judge(log.Judge(g, i));
        }
        lines.line(before);
        lines.line(after);
        // The judgement line is built for both kinds but written only for a bump test.
        if (bump) lines.line(judge);
    }
    return lines.text();
}

// ---- Event logs and sensor history -------------------------------------------------------------

QString eventText(const Source& s, QChar sep) {
    // These logs are not handed over as objects: the builder reads them from the database, so the
    // source needs databasePath and seqNo.
    const auto fieldText = &EventTable::field;
    platform::Database db = platform::Database::open(s.databasePath);
    const platform::RecordSet head =
        db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {s.seqNo});
    // Thrown before any line is built, so a log that has vanished ends in an error and not in an
    // export with an empty head.
    if (head.rowCount() == 0) throw platform::DatabaseError("the log's head row is gone");
    // The event rows point to their log through RelNo, which holds the SeqNo of the head row.
    const platform::SeqNumber relNo = head.toInt(0, "SeqNo");

    Lines lines(sep);
    lines.line({TitleLine(s.kind)});
    lines.line({text(5608), fieldText(head, 0, "SerialNo")});
    lines.line({text(5609), fieldText(head, 0, "StationID")});
    lines.line({text(5610), fieldText(head, 0, "UserID")});
    lines.line({text(5668), head.isNull(0, "Dates") ? QString() : exportDate(head.toDate(0, "Dates"))});
    lines.empty();

    const EventTable events = EventTable::Of(s.kind);
    // Number and date come first for each kind; the cells added in the loop must match
    // events.heads in count and order.
    lines.line(QStringList{text(5620), text(5621)} + events.heads);
    const platform::RecordSet rows = events.rows(db, relNo);
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells{QString::number(r + 1),
                          rows.isNull(r, "Dates") ? QString() : exportDate(rows.toDate(r, "Dates"))};
        if (s.kind == records::kTypeAlarmEvents || s.kind == records::kTypeTroubleEvents) {
            // The stored event code is turned into words. A null code gives an empty cell, since
            // reading it as a number could show an event that was not recorded.
            cells << fieldText(rows, r, "GasName")
                  << (rows.isNull(r, "Alarm_Type")
                          ? QString()
                          : modGasCommon::EventCodeText(qint32(rows.toInt(r, "Alarm_Type"))));
        } else if (s.kind == records::kTypePowerEvents) {
            cells << (rows.toBool(r, "Power_Type") ? QStringLiteral("ON") : QStringLiteral("OFF"));
        } else {
            // Takes the remaining kinds, just as EventTable::Of falls back to the sensor history
            // table, so the two fallbacks must stay in step.
            cells << fieldText(rows, r, "SensorNo") << fieldText(rows, r, "GasName")
                  << fieldText(rows, r, "FullScale");
        }
        lines.line(cells);
    }
    return lines.text();
}

// ---- Snapshot ----------------------------------------------------------------------------------

QString snapShotText(const Source& s, QChar sep) {
    const clsSnapShot& log = *s.snapShot;
    const GasSlots gas(log.Header());
    Lines lines(sep);
    lines.line({TitleLine(11)});
    lines.line({text(5604), text(5605)});
    lines.line({text(5606), log.GasBaseInfo(records::kBaseNames).toString()});
    const QString when = dateField(log.GasBaseInfo(records::kBaseDates));
    lines.line({text(5607), when});
    instrumentLines(lines, log);
    lines.empty();
    // Slot 4 takes the first column when slot 0 holds kNoData. The caption, reading and state
    // below all use a, so the three cannot come from different gases.
    const int a = log.GasValue(0).toFloat() == records::kNoData ? 4 : 0;
    lines.line({text(5620), text(5621), gas.caption(a), gas.caption(1)});
    // A snapshot is a single moment, so the table has one data row with the fixed number 1 and the
    // same date as the head.
    lines.line({QStringLiteral("1"), when, gas.gasText(a, log.GasValue(a).toFloat()),
                gas.gasText(1, log.GasValue(1).toFloat())});
    auto state = [&](int g) {
        return gas.valueText(g, modGasCommon::ShownStateCode(log.GasEvent(g, 0).toDouble()));
    };
    // The states stand in a line under the readings, with two blank cells in place of number and
    // date.
    lines.line({QString(), QString(), state(a), state(1)});
    return lines.text();
}

}  // namespace

// The size is tested after the text is added, so a block may exceed the limit by part of a chunk;
// it is then written whole.
void Writer::write(const QString& text) {
    m_buffer += text.toUtf8();
    if (m_buffer.size() >= kFlushBytes) flush();
}

void Writer::flush() {
    if (m_buffer.isEmpty()) return;
    qint64 allowed = m_buffer.size();
    // A negative limit means none. With a limit of 1000, 900 bytes written and 300 waiting, 100
    // are let through, and the short count then raises the error as a full disk would.
    if (FailAfterBytesForTesting >= 0) allowed = std::min(allowed, FailAfterBytesForTesting - m_written);
    // Once the limit is used up, allowed is 0 or less and the device is not called, so n is 0 and
    // counts as a failure.
    const qint64 n = allowed > 0 ? m_device.write(m_buffer.constData(), allowed) : 0;
    if (n > 0) m_written += n;
    // A short write is an error, not something to resume. The buffer is kept on the throw, so do
    // not flush this Writer again: bytes already taken would be written twice.
    if (n != m_buffer.size()) throw WriteError("the export could not be written whole");
    m_buffer.clear();
}

// These names are fixed words, not texts from LoadResText like the other lines of the head. An
// unknown kind gives an empty title.
QString TitleLine(qint32 kind) {
    const char* name = nullptr;
    switch (kind) {
        case records::kTypeInterval:
            name = "Interval Trend";
            break;
        case records::kTypeAlarmTrend:
            name = "Alarm Trend";
            break;
        case records::kTypeHistory:
            name = "Cal. History";
            break;
        case records::kTypeAlarmEvents:
            name = "Alarm Events";
            break;
        case records::kTypeTroubleEvents:
            name = "Trouble Events";
            break;
        case records::kTypePowerEvents:
            name = "Power Events";
            break;
        case records::kTypeSensorHistory:
            name = "Sensor History";
            break;
        case records::kTypeBarHole:
            name = "Bar Hole";
            break;
        case records::kTypeBump:
            name = "Bump Test";
            break;
        case records::kTypeSnapShot:
            name = "Snap Shot";
            break;
        default:
            return QString();
    }
    return QStringLiteral("ZD-4410 Data Sample (%1)").arg(QLatin1String(name));
}

// Each builder dereferences its own pointer in source without a test: interval for interval trends
// and bar holes, alarm for alarm trends, history for calibrations and bump tests, snapShot for
// snapshots. The caller must set the one that fits kind. An unknown kind gives an empty text and
// writes nothing to out.
QString MakeExportText(const Source& source, QChar separator, Variant variant, Writer* out,
                       const std::function<void()>& yield) {
    switch (source.kind) {
        case records::kTypeInterval:
        case records::kTypeBarHole:
            return intervalText(source, separator, variant, out, yield);
        case records::kTypeAlarmTrend:
            return alarmText(source, separator, variant);
        case records::kTypeHistory:
        case records::kTypeBump:
            return historyText(source, separator);
        case records::kTypeAlarmEvents:
        case records::kTypeTroubleEvents:
        case records::kTypePowerEvents:
        case records::kTypeSensorHistory:
            return eventText(source, separator);
        case records::kTypeSnapShot:
            return snapShotText(source, separator);
        default:
            return QString();
    }
}

}  // namespace ExportText
