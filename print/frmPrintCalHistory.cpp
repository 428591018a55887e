// Calibration history and bump tests of one instrument: its identity and, newest first, one group
// of rows per entry for every gas the record holds. Where the five gases do not fit one line of the
// page, each row goes on over a second line.

#include <algorithm>
#include <array>
#include <vector>

#include "core/modGasCommon.h"
#include "core/modMain.h"
#include "platform/VbFormat.h"
#include "platform/widgets/DrawTarget.h"
#include "print/PrintTexts.h"
#include "print/frmPrint.h"
#include "records/HistoryCells.h"
#include "records/LogType.h"
#include "records/clsHistory.h"

namespace {

using modMain::LoadResText;

// Gas slots of each printed line of a row, and the column edges they print in.
struct GasLayout {
    std::vector<std::vector<int>> lines;
    std::vector<double> edges;  // fractions of the printable width
};

// One line while the widest gas text needs no more than a little shrinking in a fifth of the gas
// columns' width; else gases 1 to 3 on the first line and 4 and 5 under them, in wider columns.
GasLayout gasLayout(double widestGasText, double pageWidth) {
    constexpr double kMostShrink = 1.25;
    if (widestGasText <= kMostShrink * 0.14 * pageWidth)
        return {{{0, 1, 2, 3, 4}}, {0.02, 0.05, 0.22, 0.28, 0.42, 0.56, 0.70, 0.84, 1}};
    return {{{0, 1, 2}, {3, 4}}, {0.02, 0.05, 0.22, 0.28, 0.52, 0.76, 1}};
}

// One row of an entry over its lines: the first three cells lead the first line.
void printGasRow(frmPrint& form, platform::DrawTarget& target, const GasLayout& layout,
                 const QStringList& lead, const QStringList& gasCells) {
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        QStringList cells = l == 0 ? lead : QStringList{QString(), QString(), QString()};
        for (int g : layout.lines[l]) cells << gasCells.at(g);
        form.PrintRow(target, cells);
    }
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

    // Every cell first, so the layout knows the widest text before the first gas line.
    const int count = history.DataCount();
    QStringList captions;
    for (int g = 0; g < 5; ++g) captions << modGasCommon::GasCaption(&history, qint16(g));
    std::vector<std::array<QStringList, 3>> entries(static_cast<size_t>(count));
    double widest = 0;
    for (const QString& c : captions) widest = std::max(widest, target.textWidth(c));
    for (int i = 0; i < count; ++i) {
        auto& rows = entries[size_t(i)];
        for (int g = 0; g < 5; ++g) {
            rows[0] << HistoryCells::Before(history, g, i).text;
            rows[1] << HistoryCells::After(history, g, i).text;
            rows[2] << HistoryCells::Judge(history.Judge(g, i));
        }
        for (const QStringList& row : rows)
            for (const QString& c : row) widest = std::max(widest, target.textWidth(c));
    }
    const GasLayout layout = gasLayout(widest, target.scaleWidth());
    for (size_t k = 0; k < layout.edges.size(); ++k)
        ColPos.at(k) = float(layout.edges[k] * target.scaleWidth());

    const QStringList lead = {LoadResText(5620), LoadResText(5621), QString()};
    auto printHeads = [&] { printGasRow(*this, target, layout, lead, captions); };
    setAllAlign(1);
    printHeads();
    ColAlign[1] = 0;
    ColAlign[2] = 0;
    PrintHeadRule(target);
    PrintRow(target, {QString()});

    for (int i = 0; i < count; ++i) {
        const auto& rows = entries[size_t(i)];
        printGasRow(*this, target, layout,
                    {QString::number(i + 1), PrintTexts::generalDate(history.Dates(i)),
                     LoadResText(bump ? 5682 : 5633)},
                    rows[0]);
        printGasRow(*this, target, layout, {QString(), QString(), LoadResText(bump ? 5681 : 5634)}, rows[1]);
        if (bump) printGasRow(*this, target, layout, {QString(), QString(), LoadResText(5683)}, rows[2]);
        // A new page only between two entries.
        if (NeedsNewPage(target, i == count - 1)) {
            StartContinuationPage(target);
            ColAlign[1] = 1;
            printHeads();
            PrintHeadRule(target);
            ColAlign[1] = 0;
        }
    }
    PrintRule(target, 4);
    target.setDrawWidth(1);
}
