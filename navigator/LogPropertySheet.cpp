#include "navigator/LogPropertySheet.h"

#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <optional>

#include "core/modMain.h"
#include "navigator/KindSheets.h"
#include "navigator/LogKinds.h"
#include "platform/Database.h"
#include "platform/SafeName.h"
#include "platform/Trace.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/GridRowTexts.h"
#include "records/LogType.h"

namespace {

// The sheet of a stored log's kind (its Log_Head.Types); nullptr for a kind without a sheet.
using SheetFn = void (*)(kindsheet::Sheet&);
SheetFn sheetOf(qint32 code) {
    switch (code) {
        case records::kTypeInterval:
        case records::kTypeBarHole:
            return kindsheet::ShowIntervalTrendSheet;
        case records::kTypeBump:
            return kindsheet::ShowBumpTestSheet;
        case records::kTypeSnapShot:
            return kindsheet::ShowSnapShotSheet;
        case records::kTypeAlarmTrend:
            return kindsheet::ShowAlarmTrendSheet;
        case records::kTypeHistory:
            return kindsheet::ShowCalHistorySheet;
        case records::kTypeAlarmEvents:
        case records::kTypeTroubleEvents:
        case records::kTypePowerEvents:
        case records::kTypeSensorHistory:
            return kindsheet::ShowEventLogSheet;
    }
    return nullptr;
}

// Root, grouping (serial number, station, user, month) and category nodes.
bool isNodeLetter(const QString& letter) {
    return LogKinds::isGrouping(letter) || LogKinds::byCategory(letter);
}

// A stored log's key body is its SeqNo in decimal digits; anything else names no log.
std::optional<platform::SeqNumber> parseKeyBody(const QString& body) {
    if (body.isEmpty() || body.size() > 18) return std::nullopt;
    for (const QChar c : body)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return body.toLongLong();
}

void enableDetail(const LogPropertySheet::Context& context, bool on) {
    if (context.cmdDetail) context.cmdDetail->setEnabled(on);
    if (context.cmdLogInst) context.cmdLogInst->setEnabled(on);
}

// Back to a plain 2 x 2 grid with its heading: nothing of the previous sheet survives (row merge
// flags, cell colours and alignments, column alignments; hidden columns go after the fill).
void resetGrid(platform::FlexGrid& grid) {
    for (int r = 0; r < grid.rows(); ++r) grid.setMergeRow(r, false);
    grid.clear();
    grid.setCols(2);
    grid.setRows(2);
    for (int c = 0; c < 2; ++c) grid.setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    grid.setTextMatrix(0, 0, modMain::LoadResText(5105));
    grid.setTextMatrix(0, 1, modMain::LoadResText(5106));
}

void writeNonLogSheet(const LogPropertySheet::Context& context) {
    platform::FlexGrid& grid = *context.vfgLog;
    grid.setCols(2);
    grid.setRows(2);
    platform::SetGridRowTexts(grid, 0, 0, false, {modMain::LoadResText(5604), modMain::LoadResText(5605)});
    platform::SetGridRowTexts(grid, 1, 0, false, {modMain::LoadResText(5622), modMain::LoadResText(5623)});
    enableDetail(context, false);
    for (int c = 0; c < grid.cols(); ++c) grid.setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    grid.setCellAlignment(0, 0, 0, grid.cols() - 1, Qt::AlignCenter);
}

// Hidden columns are set on the finished model: a column hidden while the model is being reset
// is forgotten when the reset ends.
void applyHiddenCols(platform::FlexGrid& grid, const std::vector<int>& hidden) {
    for (int c = 0; c < grid.cols(); ++c)
        grid.setColHidden(c, std::find(hidden.begin(), hidden.end(), c) != hidden.end());
}

void finish(const LogPropertySheet::Context& context, const std::vector<int>& hidden) {
    applyHiddenCols(*context.vfgLog, hidden);
    context.vfgLog->viewport()->update();
    if (context.formResize) context.formResize();
    // Another sheet starts at its first row and column, not where the one before was scrolled to.
    context.vfgLog->scrollToTop();
    QScrollBar* across = context.vfgLog->horizontalScrollBar();
    across->setValue(across->minimum());
}

QString dataFolderOf(const LogPropertySheet::Context& context) {
    if (context.dataLocation.isEmpty()) return modMain::DataFolder;
    return platform::joinPath(context.dataLocation, QStringLiteral("Data"));
}

// One log's sheet on its own connection. A database error ends the sheet where it stands: the
// grid keeps what was written, and the page goes on.
void runLogSheet(const LogPropertySheet::Context& context, const LogKinds::Kind& kind,
                 platform::SeqNumber seqNo, std::vector<int>& hidden) {
    try {
        platform::Database db = platform::Database::open(context.databasePath);
        kindsheet::Sheet sheet{*context.vfgLog,       db,    seqNo, QString(QLatin1Char(kind.log)),
                               dataFolderOf(context), hidden};
        if (const SheetFn show = sheetOf(kind.code)) show(sheet);
    } catch (const platform::DatabaseError& e) {
        qCWarning(lcCaught) << "property sheet of log" << seqNo << kind.log << "ended:" << e.what();
    }
}

}  // namespace

void LogPropertySheet::ShowLogProperties(const Context& context, const QString& key) {
    if (!context.vfgLog) return;
    enableDetail(context, true);

    const QString letter = modMain::LastWord(key);
    const LogKinds::Kind* kind = LogKinds::byLog(letter);
    std::optional<platform::SeqNumber> seqNo;
    if (kind) {
        seqNo = parseKeyBody(modMain::DropLastTwo(key));
        if (seqNo) {
            if (context.selectedDataType) *context.selectedDataType = kind->code;
            if (context.selectedSeqNo) *context.selectedSeqNo = *seqNo;
        }
    }

    std::vector<int> hidden;
    {
        platform::FlexGrid::Update batch(*context.vfgLog);
        resetGrid(*context.vfgLog);
        if (isNodeLetter(letter))
            writeNonLogSheet(context);
        else if (kind && seqNo)
            runLogSheet(context, *kind, *seqNo, hidden);
        // Any other key, or a log key whose body is no sequence number: the heading alone.
    }
    finish(context, hidden);
}

void LogPropertySheet::ShowNonLogSheet(const Context& context) {
    if (!context.vfgLog) return;
    {
        platform::FlexGrid::Update batch(*context.vfgLog);
        resetGrid(*context.vfgLog);
        writeNonLogSheet(context);
    }
    finish(context, {});
}
