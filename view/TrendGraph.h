#pragma once
// The trend graph as the Data View and the alarm-trend window both drive it: a TrendPlot loaded into
// the graph control, the gas, Event and Cursor boxes and the zoom list applied to it, and the whole
// trend shown again after a new fill.

#include <QString>

#include <array>

#include "graph/TrendPlot.h"

class QCheckBox;

namespace graph {
class uclVokGraph;
}

namespace TrendGraph {

// The plot into the control, each gas box captioned and coloured like its line; marks shown when
// events is on.
void Load(graph::uclVokGraph& g, const graph::TrendPlot& plot, const std::array<QCheckBox*, 7>& boxes,
          bool events);
// The "Alarm" marker shown with the Event box, for a trend that has one.
void MarkAlarm(graph::uclVokGraph& g, const graph::TrendPlot& plot, bool events);

// A box's new state: gas boxes 0 to 4 show their line (and marks with Event ticked), 5 every mark,
// 6 the cursor.
void BoxClicked(graph::uclVokGraph& g, int index, bool ticked, bool eventsTicked);
// The zoom list's entry; one that is no number (the list being emptied) changes nothing.
void ZoomChosen(graph::uclVokGraph& g, const QString& entry);
// Drawn again and given the focus, when it is on view.
void RefreshShown(graph::uclVokGraph& g);

}  // namespace TrendGraph
