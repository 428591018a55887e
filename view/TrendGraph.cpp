/*
 * Applies a prepared plot and the user's box and zoom choices to the graph control. Load and
 * MarkAlarm do not call RefreshShown themselves, whereas BoxClicked and a numeric zoom entry end
 * with it.
 */
#include "view/TrendGraph.h"

#include <QCheckBox>
#include <QPalette>

#include "graph/uclVokGraph.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/VbColor.h"

namespace TrendGraph {

void Load(graph::uclVokGraph& g, const graph::TrendPlot& plot, const std::array<QCheckBox*, 7>& boxes,
          bool events) {
    plot.Load(g);
    for (int s = 0; s < 4; ++s) {
        const graph::TrendPlot::Series& series = plot.series[size_t(s)];
        QCheckBox* box = boxes[size_t(s)];
        QPalette pal = box->palette();
        // Set on a copy of the box's palette, so its other colours stay.
        pal.setColor(QPalette::WindowText, platform::toQColor(series.color));
        box->setPalette(pal);
        platform::setCaption(box, series.caption);
        g.setEventVisible(s, events);
    }
}

void MarkAlarm(graph::uclVokGraph& g, const graph::TrendPlot& plot, bool events) {
    if (plot.alarmMarkAt >= 0) g.setEventVisible(graph::uclVokGraph::kFlagSeries, events);
}

void BoxClicked(graph::uclVokGraph& g, int index, bool ticked, bool eventsTicked) {
    if (index <= 4) {
        g.setSampleVisible(index, ticked);
        // Marks need both boxes: a gas ticked while Event is off shows its line alone, and
        // unticking the gas hides its marks too.
        g.setEventVisible(index, ticked && eventsTicked);
    } else if (index == 5) {
        for (int s = 0; s < g.SampleDataCount(); ++s) g.setEventVisible(s, ticked);
        g.setEventVisible(graph::uclVokGraph::kFlagSeries, ticked);
    } else {
        g.setCursorVisible(ticked);
    }
    RefreshShown(g);
}

void ZoomChosen(graph::uclVokGraph& g, const QString& entry) {
    bool ok = false;
    const int zoom = entry.toInt(&ok);
    if (!ok) return;
    g.setZoom(zoom);
    RefreshShown(g);
}

void RefreshShown(graph::uclVokGraph& g) {
    // A hidden graph would otherwise be redrawn and asked to take the focus.
    if (!g.isVisible()) return;
    g.Refresh();
    g.setFocus();
}

}  // namespace TrendGraph
