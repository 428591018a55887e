// Calibration history and bump tests of one instrument: its identity and, newest first, one group
// of rows per entry for gas channels 0, 1 and 4.

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/VbFormat.h"
#include "platform/widgets/DrawTarget.h"
#include "print/PrintTexts.h"
#include "print/frmPrint.h"
#include "records/LogType.h"
#include "records/clsHistory.h"

namespace {

using modMain::LoadResText;

constexpr int kChannels[] = {0, 1, 4};
const QString kNoCaption = QStringLiteral("----(---)");
const QString kDashes = QStringLiteral("-----");

// A reading of one channel: the value's text with the unit, or "-----" for a channel without a gas.
QString readingCell(const clsHistory& history, int channel, float value) {
    if (modGasCommon::GasCaption(&history, qint16(channel)) == kNoCaption) return kDashes;
    const QString text =
        modGasCommon::GasValueText(value, qint16(history.GasListInfo(channel, records::kGasPoint).toInt()));
    return modGasCommon::WithUnit(text, history.GasListInfo(channel, records::kGasUnit).toString());
}

QString judgeCell(const clsHistory& history, int channel, float judge) {
    if (modGasCommon::GasCaption(&history, qint16(channel)) == kNoCaption) return kDashes;
    if (judge == clsHistory::kJudgePass) return QStringLiteral("PASS");
    if (judge == clsHistory::kJudgeFail) return QStringLiteral("FAIL");
    return kDashes;
}

}  // namespace

void frmPrint::PrintCalHistory(platform::DrawTarget& target) {
    clsHistory history;
    history.setDatabasePath(DatabasePath());
    history.setSeqNo(m_seqNo);
    history.ReLoad();
    const bool bump = m_dataType == records::kTypeBump;

    setColumns(target, {0.02, 0.05, 0.22, 0.28, 0.42, 0.56, 0.70, 0.84, 1});
    setAllAlign(0);
    target.setForeColor(0);
    target.setCurrentY(target.scaleHeight() / 20);

    PrintRow(target, {LoadResText(5604), QString(), LoadResText(5605)});
    PrintRule(target, 1);
    PrintRow(target, {QString()});
    PrintRow(target, {LoadResText(5608), QString(), history.GasBaseInfo(records::kBaseSerialNo).toString()});
    PrintRow(target, {LoadResText(5609), QString(), history.GasBaseInfo(records::kBaseStationID).toString()});
    PrintRow(target, {LoadResText(5610), QString(), history.GasBaseInfo(records::kBaseUserID).toString()});
    PrintRow(target, {LoadResText(5668), QString(), PrintTexts::generalDate(history.Header().Dates)});
    PrintRow(target, {QString()});
    PrintRow(target, {QString()});

    QStringList heads = {LoadResText(5620), LoadResText(5621), QString()};
    for (int channel : kChannels) heads << modGasCommon::GasCaption(&history, qint16(channel));
    setAllAlign(1);
    PrintRow(target, heads);
    ColAlign[1] = 0;
    ColAlign[2] = 0;
    PrintHeadRule(target);
    PrintRow(target, {QString()});

    const int count = history.DataCount();
    for (int i = 0; i < count; ++i) {
        QStringList first = {QString::number(i + 1), PrintTexts::generalDate(history.Dates(i)),
                             LoadResText(bump ? 5682 : 5633)};
        QStringList second = {QString(), QString(), LoadResText(bump ? 5681 : 5634)};
        QStringList judge = {QString(), QString(), LoadResText(5683)};
        for (int channel : kChannels) {
            first << readingCell(history, channel, history.Before(channel, i));
            second << readingCell(history, channel, history.After(channel, i));
            judge << judgeCell(history, channel, history.Judge(channel, i));
        }
        PrintRow(target, first);
        PrintRow(target, second);
        if (bump) PrintRow(target, judge);
        // A new page only between two entries.
        if (NeedsNewPage(target, i == count - 1)) {
            StartContinuationPage(target);
            ColAlign[1] = 1;
            PrintRow(target, heads);
            PrintHeadRule(target);
            ColAlign[1] = 0;
        }
    }
    PrintRule(target, 4);
    target.setDrawWidth(1);
}
