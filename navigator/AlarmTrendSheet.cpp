// The sheet of an alarm trend: the log's identity and, per gas, its caption, the reading at the
// alarm moment (record 361 of the log's trend file) and the warning and alarm levels.

#include <QFile>

#include <array>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "core/modTrendFile.h"
#include "navigator/KindSheets.h"
#include "platform/Trace.h"
#include "platform/VbFormat.h"
#include "platform/widgets/FlexGrid.h"
#include "records/LogType.h"
#include "records/OldTrendFileNames.h"

namespace kindsheet {

namespace {

constexpr int kRows = 12;
constexpr int kMomentRecord = 361;  // 360 samples before the alarm, then the alarm moment

using MomentValues = std::array<float, modTrendFile::kGasCount>;

// The readings at the alarm moment; -101 (no data) for every gas when the trend file is missing,
// unreadable, another log's old-named file or holds fewer than 361 records, and for a gas whose value
// lies past the file's end.
MomentValues loadAlarmMomentValues(Sheet& sheet, const platform::RecordSet& head) {
    MomentValues values;
    values.fill(kNoData);
    const QString path = records::OwnTrendFile(
        sheet.db, sheet.dataFolder, headSeqNo(head),
        {head.toDate(0, QStringLiteral("Dates")), head.toText(0, QStringLiteral("FolderID")),
         head.toText(0, QStringLiteral("Names")), records::kTypeAlarmTrend});
    if (path.isEmpty()) return values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCaught) << "alarm moment not read:" << path << file.errorString();
        return values;
    }
    if (platform::roundHalfEven(double(file.size()) / modTrendFile::kRecordSize) < kMomentRecord)
        return values;
    for (int g = 1; g <= modTrendFile::kGasCount; ++g)
        values[size_t(g - 1)] = modTrendFile::ReadTrendValue(kMomentRecord, file, g);
    return values;
}

void writeIdentity(Sheet& sheet, const platform::RecordSet& head) {
    writeIdentityRows(sheet, head, 5616, generalDate(head, 0, QStringLiteral("Dates")));
    setRow(sheet, 6, {modMain::LoadResText(5611), storedText(head, 0, QStringLiteral("Dcount"))}, true);
    setRow(sheet, 7, {modMain::LoadResText(5612), storedText(head, 0, QStringLiteral("Interval"))}, true);
}

}  // namespace

void ShowAlarmTrendSheet(Sheet& sheet) {
    startPropertySheet(sheet, kRows);

    const platform::RecordSet head = readHead(sheet);
    if (head.rowCount() == 0) return;
    const MomentValues moment = loadAlarmMomentValues(sheet, head);

    writeIdentity(sheet, head);
    QStringList captions{modMain::LoadResText(5750)}, values{modMain::LoadResText(5605)},
        warnings{modMain::LoadResText(5642)}, alarms{modMain::LoadResText(5643)};
    for (int n = 1; n <= 4; ++n) {
        captions << gasCaption(head, 0, n);
        if (!head.toBool(0, gasColumn(n, "Enable"))) {
            values << kDashes;
            warnings << kDashes;
            alarms << kDashes;
            continue;
        }
        const qint16 point = gasPoint(head, 0, n);
        values << modGasCommon::ReadingText(moment[size_t(n - 1)], point, gasFullScale(head, 0, n));
        warnings << modGasCommon::GasValueText(single(head, 0, gasColumn(n, "Warning")), point);
        alarms << modGasCommon::GasValueText(single(head, 0, gasColumn(n, "Alarm")), point);
    }
    setRow(sheet, 8, captions);
    setRow(sheet, 9, values);
    setRow(sheet, 10, warnings);
    setRow(sheet, 11, alarms);
    for (int n = 1; n <= 4; ++n)
        for (int row = 9; row <= 11; ++row)
            appendUnitIfNumber(sheet, row, n, head.toText(0, gasColumn(n, "Unit")));

    finishPropertySheet(sheet, 8);
}

}  // namespace kindsheet
