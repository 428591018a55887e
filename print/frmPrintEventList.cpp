// Alarm, trouble and power events and sensor changes of one instrument, read from the database:
// the identity of the log's head row, then every event newest first.

#include <stdexcept>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/Database.h"
#include "platform/widgets/DrawTarget.h"
#include "print/PrintTexts.h"
#include "print/frmPrint.h"
#include "records/LogType.h"

namespace {

using modMain::LoadResText;

// One kind's table as data: its query, its column heads and the alignment code of each data
// column. The heads and codes stand in the same order as the cells dataCells builds for that kind,
// so a column added or moved has to change in all three places. The query takes one parameter, the
// number of the log.
struct EventList {
    const char* sql;
    QStringList heads;
    std::vector<qint32> rowAlign;
};

// The list of a kind; nullptr for a kind that has none.
const EventList* listOf(qint32 kind) {
    // Each list is built once and kept to the end of the program, so the returned pointer stays
    // valid. The first two heads are left empty here because PrintEventList fills them from the
    // resource texts, in its own copy.
    static const EventList alarm{"SELECT * FROM Alarm_Event WHERE RelNo=? ORDER BY Dates DESC",
                                 {QString(), QString(), QStringLiteral("Gas"), QStringLiteral("Event")},
                                 {1, 0, 0, 0}};
    static const EventList trouble{
        "SELECT * FROM Trouble_Event WHERE RelNo=? ORDER BY Dates DESC",
        {QString(), QString(), QStringLiteral("Gas/Body"), QStringLiteral("Event")},
        {1, 0, 0, 0}};
    static const EventList power{"SELECT * FROM Power_Event WHERE RelNo=? ORDER BY Dates DESC",
                                 {QString(), QString(), QStringLiteral("Power")},
                                 {1, 0, 0}};
    static const EventList sensor{"SELECT * FROM SensorHistory WHERE RelNo=? ORDER BY Dates DESC",
                                  {QString(), QString(), QStringLiteral("SensorNO"), QStringLiteral("Gas"),
                                   QStringLiteral("FullScale")},
                                  {1, 0, 0, 0, 1}};
    switch (kind) {
        case records::kTypeAlarmEvents:
            return &alarm;
        case records::kTypeTroubleEvents:
            return &trouble;
        case records::kTypePowerEvents:
            return &power;
        case records::kTypeSensorHistory:
            return &sensor;
        default:
            return nullptr;
    }
}

// The row number and date lead every kind and the kind's own cells follow, so an alarm row gives
// number, date, gas and event text. Here r is the index in the result, from 0, while number is
// what gets printed, from 1.
QStringList dataCells(qint32 kind, const platform::RecordSet& rows, int r, int number) {
    QStringList cells = {QString::number(number), PrintTexts::storedDate(rows, r, QStringLiteral("Dates"))};
    switch (kind) {
        case records::kTypeAlarmEvents:
        case records::kTypeTroubleEvents:
            cells << rows.toText(r, QStringLiteral("GasName"))
                  << modGasCommon::EventCodeText(qint32(rows.toInt(r, QStringLiteral("Alarm_Type"))));
            break;
        case records::kTypePowerEvents:
            cells << (rows.toBool(r, QStringLiteral("Power_Type")) ? QStringLiteral("ON")
                                                                   : QStringLiteral("OFF"));
            break;
        // PrintEventList goes on only for the four kinds listOf knows, so the sensor history is
        // what is left here, with five cells in all.
        default:
            cells << rows.value(r, QStringLiteral("SensorNo")).toString()
                  << rows.toText(r, QStringLiteral("GasName"))
                  << rows.value(r, QStringLiteral("FullScale")).toString();
            break;
    }
    return cells;
}

}  // namespace

// Two blank rows come first for every kind. A kind without a list ends there, before the database
// is opened; a log without events ends after the identity rows, with no heads printed.
void frmPrint::PrintEventList(platform::DrawTarget& target) {
    setColumns(target, {0.02, 0.10, 0.40, 0.55, 0.70, 0.85, 1.00});
    setAllAlign(3);
    target.setForeColor(0);
    PrintRow(target, {QString()});
    PrintRow(target, {QString()});
    const EventList* list = listOf(m_dataType);
    if (!list) return;

    platform::Database db = platform::Database::open(DatabasePath());
    const platform::RecordSet head =
        db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo=?"), {m_seqNo});
    // A log deleted since it was chosen has nothing to print: that is told, not printed blank.
    if (head.rowCount() == 0) throw std::runtime_error("the log is no longer stored");
    const platform::SeqNumber relNo = head.toInt(0, QStringLiteral("SeqNo"));

    // Centred for this one row; the identity rows below are set back to left. Their middle cell
    // stays empty, so each value begins at the third stop, 0.40 of the width.
    ColAlign[0] = ColAlign[1] = ColAlign[2] = 1;
    PrintRow(target, {LoadResText(5604), QString(), LoadResText(5605)});
    ColAlign[0] = ColAlign[1] = ColAlign[2] = 0;
    PrintRule(target, 1);
    PrintRow(target, {QString()});
    PrintRow(target, {LoadResText(5608), QString(), head.toText(0, QStringLiteral("SerialNo"))});
    PrintRow(target, {LoadResText(5609), QString(), head.toText(0, QStringLiteral("StationID"))});
    PrintRow(target, {LoadResText(5610), QString(), head.toText(0, QStringLiteral("UserID"))});
    PrintRow(target,
             {LoadResText(5668), QString(), PrintTexts::storedDate(head, 0, QStringLiteral("Dates"))});
    PrintRow(target, {QString()});
    PrintRow(target, {QString()});

    const platform::RecordSet rows = db.query(QString::fromLatin1(list->sql), {relNo});
    const int n = rows.rowCount();
    if (n == 0) return;

    QStringList heads = list->heads;
    heads[0] = LoadResText(5620);
    heads[1] = LoadResText(5621);
    // ColAlign is shared by heads and data rows, so the heads are printed centred and the list's
    // own codes are put back straight after. The data rows depend on that, on the first page and
    // on every later one.
    auto printHeads = [&] {
        setAllAlign(1);
        PrintRow(target, heads);
        for (size_t c = 0; c < list->rowAlign.size(); ++c) ColAlign[c] = list->rowAlign[c];
        PrintHeadRule(target);
    };
    printHeads();
    for (int i = 0; i < n; ++i) {
        PrintRow(target, dataCells(m_dataType, rows, i, i + 1));
        // With three events the last-row flag is true at i = 2, so the table's end never opens a
        // page holding nothing but heads. The numbering runs on across pages.
        if (NeedsNewPage(target, i == n - 1)) {
            StartContinuationPage(target);
            printHeads();
        }
    }
}
