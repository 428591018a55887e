#pragma once
// What a person reads of a grid: every text of its shown cells against the width its column is
// given, less what a cell keeps beside its text (the grid line, the text margin on each side). The
// advance is the text's own in the grid's font, fractions included, so a text the grid would end
// with "…" is named here.

#include <QFontMetricsF>
#include <QStringList>
#include <QStyle>

#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/Twips.h"

namespace testsupport {

struct CellsRead {
    int read = 0;     // texts looked at
    QStringList cut;  // "row,col "text": advance > room" of each text its column cuts
};

inline CellsRead readCells(const platform::FlexGrid& g) {
    CellsRead out;
    const double dpi = platform::screenDpi();
    const int textMargin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    const QFontMetricsF metrics(g.font());
    for (int c = 0; c < g.cols(); ++c) {
        if (g.colHidden(c)) continue;
        const int room = platform::twipsToPixels(g.colWidthTwips(c), dpi) - 1 - 2 * textMargin;
        for (int r = 0; r < g.rows(); ++r) {
            if (g.rowHidden(r) || g.columnSpan(r, c) > 1) continue;
            const QString text = g.textMatrix(r, c);
            if (text.isEmpty()) continue;
            ++out.read;
            const qreal advance = metrics.horizontalAdvance(text);
            if (advance > room)
                out.cut
                    << QStringLiteral("%1,%2 \"%3\": %4 > %5").arg(r).arg(c).arg(text).arg(advance).arg(room);
        }
    }
    return out;
}

}  // namespace testsupport
