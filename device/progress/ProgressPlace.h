#pragma once
// Where the progress window stands: in reach above its owner, but clear of what the person reads
// while a run goes on (the information log's newest lines) and of what they click (the page
// buttons). A pure function of rectangles in screen pixels, frames included.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace ProgressPlace {

// The top left corner of the window's frame of `size`, on `screen` (the available area), near
// `owner` (the owner's frame). `keepClear` lists what must stay readable, the most important
// first (the log, then the buttons). The first place that fits on the screen and covers none of
// them wins, tried in this order: right of the first one inside the owner, beside the owner
// (right, then left), below the first one, below the owner. Where none fits, the window keeps
// clear of the first one if it can, and otherwise covers the least of it.
QPoint place(QSize size, const QRect& screen, const QRect& owner, const std::vector<QRect>& keepClear);

}  // namespace ProgressPlace
