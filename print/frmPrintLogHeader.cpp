// The block below the title of trend, bar-hole and snapshot prints: the log's properties and, for
// trend logs, the gas table of the first two gas columns.

#include <stdexcept>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/widgets/DrawTarget.h"
#include "print/PrintTexts.h"
#include "print/frmPrint.h"
#include "records/LogType.h"
#include "records/clsAlarm.h"
#include "records/clsInterval.h"
#include "records/clsSnapShot.h"

namespace {

using modMain::LoadResText;
using PrintTexts::generalDate;

const QString kDashes = QStringLiteral("-----");

// The header of whichever record class the kind names; the identities are read from it alike for all.
template <class Log>
const records::LogHeader& headerOf(const Log* log, const char* missing) {
    if (!log) throw std::runtime_error(missing);
    return log->Header();
}

QString identity(const records::LogHeader& h, int field) {
    return records::GasBaseInfoValue(h, field, true).toString();
}

// The note's sentences, each a row of its own: the page is narrower than the screen's box.
QStringList sentences(const QString& note) {
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < note.size(); ++i) {
        current += note.at(i);
        const bool end =
            note.at(i) == QChar(0x3002) ||
            (note.at(i) == QLatin1Char('.') && (i + 1 == note.size() || note.at(i + 1) == QLatin1Char(' ')));
        if (end) {
            out << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

}  // namespace

void frmPrint::PrintLogHeader(platform::DrawTarget& target) {
    const qint32 kind = m_dataType;
    const bool interval = kind == records::kTypeInterval || kind == records::kTypeBarHole;
    const records::LogHeader* header = nullptr;
    qint32 dataCount = 0, eventCount = 0;
    QString trendFileNote;
    if (interval) {
        header = &headerOf(m_interval, "no interval trend was given to print");
        dataCount = m_interval->DataCount();
        eventCount = m_interval->EventCount();
        trendFileNote = records::TrendFileNote(m_interval->TrendFile());
    } else if (kind == records::kTypeSnapShot) {
        header = &headerOf(m_snap, "no snapshot was given to print");
    } else {
        header = &headerOf(m_alarm, "no alarm trend was given to print");
        dataCount = m_alarm->DataCount();
        trendFileNote = records::TrendFileNote(m_alarm->TrendFile());
    }
    const records::LogHeader& h = *header;

    setColumns(target, {0.02, 0.25, 0.4, 0.55});
    setAllAlign(0);
    target.setForeColor(0);
    target.setCurrentY(target.scaleHeight() / 20);

    PrintRow(target, {LoadResText(5604), LoadResText(5605)});
    PrintRule(target, 1);
    PrintRow(target, {QString()});

    // Properties.
    PrintRow(target, {LoadResText(5606), h.Names});
    if (interval) {
        QString span = generalDate(h.Dates) + LoadResText(5676);
        if (h.Last != platform::kBadDate) span += generalDate(m_sampledUntil > 0 ? m_sampledUntil : h.Last);
        PrintRow(target, {LoadResText(5607), span});
    } else {
        const int caption = kind == records::kTypeAlarmTrend && h.Sampling != 2 ? 5616 : 5607;
        PrintRow(target, {LoadResText(caption), generalDate(h.Dates)});
    }
    PrintRow(target, {LoadResText(5608), identity(h, records::kBaseSerialNo)});
    PrintRow(target, {LoadResText(5609), identity(h, records::kBaseStationID)});
    PrintRow(target, {LoadResText(5610), identity(h, records::kBaseUserID)});
    if (kind == records::kTypeBarHole)
        PrintRow(target, {kDashes, kDashes});
    else if (kind == records::kTypeInterval)
        PrintRow(target, {LoadResText(5611), QString::number(qint64(dataCount) + eventCount)});
    else if (kind != records::kTypeSnapShot)
        PrintRow(target, {LoadResText(5611), QString::number(dataCount)});
    if (kind != records::kTypeSnapShot) PrintRow(target, {LoadResText(5612), QString::number(h.Interval)});
    // A trend file that does not hold what the log stored is told on paper as on the screen.
    if (!trendFileNote.isEmpty()) {
        target.setForeColor(255);
        for (const QString& line : sentences(trendFileNote)) PrintRow(target, {line});
        target.setForeColor(0);
    }
    PrintRule(target, 1);

    if (kind == records::kTypeSnapShot) {
        PrintRule(target, 4);
        target.setDrawWidth(1);
        return;
    }

    // The gas table: the first column is slot 0, or slot 4 where it stands in for a disabled slot 0.
    setAllAlign(1);
    ColAlign[0] = 0;
    const records::GasRecord& g0 = h.Gas[0];
    const records::GasRecord& g1 = h.Gas[1];
    const records::GasRecord& g4 = h.Gas[4];
    const int slotA = interval && !g0.Enable && g4.Enable ? 4 : 0;
    const records::GasRecord& gA = h.Gas[size_t(slotA)];
    PrintRow(target, {QString()});

    PrintRow(target, {LoadResText(5750), PrintTexts::gasCaption(h, slotA), PrintTexts::gasCaption(h, 1)});
    if (interval) {
        PrintRow(target, {LoadResText(5613), PrintTexts::readingText(gA, gA.Avr),
                          PrintTexts::readingText(g1, g1.Avr)});
        // The maximum of slot 4 is shown where it has one (or slot 0 is off), whatever heads the column.
        QString maxText, maxDate;
        if ((g4.Max > 0 && g4.Enable) || !g0.Enable) {
            maxText = PrintTexts::limitedText(g4, g4.Max);
            maxDate = modMain::FormatMaxDate(g4.Max, g4.MaxDate);
        } else {
            maxText = PrintTexts::readingText(g0, g0.Max);
            maxDate = g0.Enable ? modMain::FormatMaxDate(g0.Max, g0.MaxDate) : kDashes;
        }
        PrintRow(target, {LoadResText(5614), maxText, PrintTexts::readingText(g1, g1.Max)});
        PrintRow(target, {LoadResText(5663), maxDate,
                          g1.Enable ? modMain::FormatMaxDate(g1.Max, g1.MaxDate) : kDashes});
        const QString stars = QStringLiteral("*****");
        PrintRow(target,
                 {LoadResText(5615), stars,
                  g1.Enable ? modGasCommon::WithUnit(modGasCommon::GasValueText(g1.Min, g1.Point), g1.Unit)
                            : kDashes});
        PrintRow(target, {LoadResText(5664), stars,
                          g1.Enable ? modMain::FormatMinDate(g1.Min, g1.MinDate) : kDashes});
    }
    PrintRow(target, {LoadResText(5642), PrintTexts::readingText(g0, g0.Warning),
                      PrintTexts::readingText(g1, g1.Warning)});
    PrintRow(target, {LoadResText(5643), PrintTexts::readingText(g0, g0.Alarm),
                      PrintTexts::readingText(g1, g1.Alarm)});
    PrintRule(target, 4);
    target.setDrawWidth(1);
}
