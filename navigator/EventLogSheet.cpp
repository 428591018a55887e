// The preview of an event log: its newest events, one per row, and the total when there are more
// than fit. Alarm events (V), trouble events (W), power events (P) and sensor changes (Q).

#include "core/modGasCommon.h"
#include "navigator/KindSheets.h"
#include "platform/widgets/FlexGrid.h"

namespace kindsheet {

namespace {

struct EventKind {
    const char* letter;
    const char* table;
    QStringList heads;  // the same in every language
    bool totalInOneCell;
};

const EventKind& eventKindOf(const QString& letter) {
    static const EventKind kinds[] = {
        {"V", "Alarm_Event", {"DateTime", "Gas", "Event"}, false},
        {"W", "Trouble_Event", {"DateTime", "Gas/Body", "Event"}, false},
        {"P", "Power_Event", {"DateTime", "Power"}, true},
        {"Q", "SensorHistory", {"DateTime", "SensorNO", "Gas", "FullScale"}, true},
    };
    for (const EventKind& k : kinds)
        if (letter == QLatin1String(k.letter)) return k;
    return kinds[0];
}

constexpr int kMaxShown = 10;    // up to this many events show whole
constexpr int kShownOfMore = 8;  // above it, the newest eight, a blank row and the total

QStringList eventTexts(const EventKind& kind, const platform::RecordSet& ev, int i) {
    const QString date = generalDate(ev, i, QStringLiteral("Dates"));
    switch (kind.letter[0]) {
        case 'P':
            return {date, ev.toBool(i, QStringLiteral("Power_Type")) ? QStringLiteral("ON")
                                                                     : QStringLiteral("OFF")};
        case 'Q':
            return {date, storedText(ev, i, QStringLiteral("SensorNo")),
                    ev.toText(i, QStringLiteral("GasName")), storedText(ev, i, QStringLiteral("FullScale"))};
        default:
            return {date, ev.toText(i, QStringLiteral("GasName")),
                    modGasCommon::EventCodeText(qint32(ev.toInt(i, QStringLiteral("Alarm_Type"))))};
    }
}

QStringList totalTexts(const EventKind& kind, qint64 count) {
    const QString n = QString::number(count);
    if (kind.totalInOneCell)
        return {QStringLiteral("..."), QStringLiteral("Total ") + n + QStringLiteral(" Datas")};
    return {QStringLiteral("..."), QStringLiteral("Total"), n + QStringLiteral(" Datas")};
}

}  // namespace

void ShowEventLogSheet(Sheet& sheet) {
    const EventKind& kind = eventKindOf(sheet.letter);
    shape(sheet, int(kind.heads.size()), 2);
    setRow(sheet, 0, kind.heads);

    const platform::SeqNumber relNo = headSeqNo(readHead(sheet));
    const Details details = readDetails(sheet, kind.table, relNo, kMaxShown);
    const platform::RecordSet& ev = details.newest;
    const qint64 n = details.count;
    if (n > kMaxShown) {
        sheet.grid.setRows(kMaxShown + 1);
        for (int i = 0; i < kShownOfMore; ++i) setRow(sheet, i + 1, eventTexts(kind, ev, i));
        setRow(sheet, kMaxShown, totalTexts(kind, n));
    } else if (n > 0) {
        sheet.grid.setRows(int(n) + 1);
        for (int i = 0; i < int(n); ++i) setRow(sheet, i + 1, eventTexts(kind, ev, i));
    }

    alignAllLeft(sheet);
    if (kind.letter[0] == 'Q') alignCol(sheet, 3, true);
    alignBlock(sheet, 0, 0, 0, -1, true);
    setMergeRows(sheet, 0, sheet.grid.rows() - 1, false);
}

}  // namespace kindsheet
