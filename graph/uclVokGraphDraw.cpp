// The graph control's drawing: the mappings between values and positions, the paint behind
// Refresh, the layout of the plot and its value columns, the frame, titles, time labels and grid,
// the sample lines and the event marks, on the own picture or any other drawing target.

#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "graph/GraphLayout.h"
#include "graph/GraphScale.h"
#include "graph/uclVokGraph.h"
#include "platform/VbFormat.h"
#include "platform/widgets/VbColor.h"

namespace graph {

namespace {

// Between a value column and the plot's frame: its 4-pixel ticks and 2 pixels to spare.
constexpr double kColumnGapPixels = 6;

// Text printed with its right end at x.
void printRight(platform::DrawTarget& t, double x, double y, const QString& text) {
    // The width is measured in the font set on the target at this moment, so a caller that wants
    // another size must set it before calling.
    t.setCurrentX(x - t.textWidth(text));
    t.setCurrentY(y);
    t.print(text);
}

void printAt(platform::DrawTarget& t, double x, double y, const QString& text) {
    t.setCurrentX(x);
    t.setCurrentY(y);
    t.print(text);
}

}  // namespace

float uclVokGraph::CurrentX() const {
    return float(target().currentX());
}

float uclVokGraph::CurrentY() const {
    return float(target().currentY());
}

float uclVokGraph::TextWidth(const QString& text) const {
    return float(target().textWidth(text));
}

float uclVokGraph::TextHeight(const QString& text) const {
    return float(target().textHeight(text));
}

// The window's start minX_ lands on the plot's left edge. With minX_ 0, maxX_ 100 and a plot 2000
// wide, xScale_ is 20, so the value 50 falls 1000 to the right of plotLeft_. The result is right
// only after layout has set the scale.
float uclVokGraph::xPos(float vals) const {
    return (vals - minX_) * xScale_ + plotLeft_;
}

// Positions grow downward while values grow upward, so the distance is taken off the bottom edge:
// MinY falls on the bottom of the plot and MaxY on its top. Each series has its own scale.
float uclVokGraph::yPos(float vals, int SampleNum) const {
    const GraphSeries& s = slot(SampleNum);
    return plotTop_ + plotHeight_ - (vals - s.MinY) * s.YScale;
}

// The inverse of xPos. A scale of 0 means that layout found no time span; the window's start is
// returned then instead of dividing by zero.
float uclVokGraph::xData(float vals) const {
    return xScale_ == 0 ? minX_ : (vals - plotLeft_) / xScale_ + minX_;
}

// The inverse of yPos for the same series. A flat value range has a scale of 0, and every position
// then reads as MinY.
float uclVokGraph::yData(float vals, int SampleNum) const {
    const GraphSeries& s = slot(SampleNum);
    return s.YScale == 0 ? s.MinY : (plotTop_ + plotHeight_ - vals) / s.YScale + s.MinY;
}

void uclVokGraph::Cls() {
    picture().cls();
    update();
}

QImage uclVokGraph::Picture() {
    return ownPicture_.image();
}

// Loops over the samples take their limit from here, so a negative count runs none of them and a
// count above kPoints stops at the end of the arrays.
int uclVokGraph::pointsInUse() const {
    return std::clamp(sampleCount_, 0, kPoints);
}

// A maximum of 0 on the time axis asks layout for the whole recording: it resets the start to 0
// and takes the latest sample time as the end. The closing Refresh paints even while automatic
// redrawing is off.
void uclVokGraph::ShowWhole() {
    setZoom(1);
    setMinX(0);
    setMaxX(0);
    setMinY(0);
    setMaxY(0);
    Refresh();
}

// The flag lets paint through when autoRedraw_ is off. It must be cleared again, or every later
// resize or property change would paint as well.
void uclVokGraph::Refresh() {
    inRefresh_ = true;
    paint();
    inRefresh_ = false;
    update();
}

void uclVokGraph::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (autoRedraw_) paint();
}

// The height left for the picture mirrors placeScrollBar. With 200 pixels inside, a bar of 16 and
// 15 twips per pixel, the picture gets 200 - 16 - 4 = 180 rows, and the bar starts right under
// them.
QSize uclVokGraph::pictureSize() const {
    QSize size = contentsRect().size();
    // The zoom's scroll bar (shown for a factor above 1) sits below the picture with 60 twips to spare.
    if (hslWidth_->isVisibleTo(this))
        size.setHeight(size.height() - hslWidth_->sizeHint().height() - int(std::lround(60 / tppY_)));
    // A control squeezed to nothing would give a zero or negative size here, so one pixel each way
    // is the least.
    return size.expandedTo(QSize(1, 1));
}

// Only the control's own picture follows the control's size; a picture set from elsewhere keeps
// the size it has.
void uclVokGraph::sizePicture() {
    if (picGraph_ == &ownPicture_) ownPicture_.resize(pictureSize());
}

void uclVokGraph::placeScrollBar() {
    if (!hslWidth_->isVisibleTo(this)) return;
    const QRect inner = contentsRect();
    const int h = hslWidth_->sizeHint().height();
    // QRect::bottom is the last row inside, hence the + 1. With 200 rows, a bar of 16 and 4 pixels
    // to spare, the top is 199 + 1 - 16 - 4 = 180, the first row below the picture that
    // pictureSize allows.
    hslWidth_->setGeometry(inner.left(), inner.bottom() + 1 - h - int(std::lround(60 / tppY_)), inner.width(),
                           h);
}

void uclVokGraph::paint() {
    if (!autoRedraw_ && !inRefresh_) return;
    platform::DrawTarget& t = target();
    // A drawing size of 0 stands for not set and takes the picture's size. Once filled in, it is
    // kept for later paints.
    if (setDrawWidth_ == 0) setDrawWidth_ = float(picture().scaleWidth());
    if (setDrawHeight_ == 0) setDrawHeight_ = float(picture().scaleHeight());
    if (sampleCount_ <= 0) return;
    picture().cls();
    layout(t);
    placeScrollBar();
    // Without a time span there is no position to draw at, so only the layout and the scroll bar
    // are brought up to date. The marks come after the sample lines so that their triangles lie on
    // top.
    if (xScale_ > 0) {
        drawScales(t);
        drawSamples(t);
        drawMarks(t);
        DrawCursor();
    }
}

// The steps depend on each other: value ranges give the labels, the labels give the column widths,
// these give the plot's width, and only then can the time and value scales be worked out. The
// drawing methods read the fields set here and must run after it.
void uclVokGraph::layout(platform::DrawTarget& t) {
    formatX_ = kLabelFormat;
    const bool own = onPicture(t);
    if (own) sizePicture();
    const int count = pointsInUse();
    const int n = SampleDataCount();

    // The value ranges come first: the columns are measured on their own labels.
    for (int i = 0; i < n; ++i) {
        GraphSeries& s = series_[std::size_t(i)];
        const ValueRange r = valueRange(std::span<const float>(s.Values.data(), std::size_t(count)),
                                        s.FullScale, s.MinY, s.MaxY);
        // The range is written back into the series, so the next layout hands valueRange these
        // results as its starting limits.
        s.MinY = r.minY;
        s.MaxY = r.maxY;
        s.PosYStp = (s.MaxY - s.MinY) / 10;
    }

    // The room the format texts ask for: the first half of the series' on the left, all of them in all.
    const int h = leftSeriesCount(n);
    // Two running sums in the target's units. With two texts 300 wide, one of them on the left,
    // and setDrawLeft_ 0, the left sum is 480 and the whole is 1080, which leaves 600 as the room
    // on the right.
    double allLabels = 0;
    double leftLabels = setDrawLeft_;
    std::vector<ValueColumn> columns(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const GraphSeries& s = series_[std::size_t(i)];
        const double w = t.textWidth(s.FormatY);
        allLabels += w + 240;
        if (i < h) leftLabels += w + 180;
        // A hidden series keeps a default entry, so that the column at index i, and later its
        // place in columnEnds_, still belongs to series i.
        if (s.SampleVisible) columns[std::size_t(i)] = {true, columnWidth(t, s)};
    }
    areaLeft_ = own ? 0 : setDrawLeft_;
    areaRight_ = own ? t.scaleWidth() : double(setDrawLeft_) + setDrawWidth_;
    ColumnRoom room;
    room.areaLeft = areaLeft_;
    room.areaRight = areaRight_;
    room.plotLeft = own ? leftLabels : leftLabels + setDrawLeft_;
    room.rightRoom = allLabels - leftLabels;
    room.gap = kColumnGapPixels * tppX_;
    const PlotColumns placed = placeColumns(room, columns);
    columnEnds_ = placed.ends;
    plotLeft_ = float(placed.plotLeft);
    plotWidth_ = float(placed.plotWidth);

    const int titles = (titleTop_.isEmpty() ? 0 : 1) + (titleBottom_.isEmpty() ? 0 : 1);
    const double thb = t.textHeight(titleBottom_);
    const double th8 = t.textHeight(QStringLiteral("8"));
    const double top = 120 + (titles > 0 ? thb : 0);
    const double height = own ? t.scaleHeight() : setDrawHeight_;
    plotTop_ = float(own ? top : setDrawTop_ + top);
    // With a height of 4000, text heights of 200 and one title, the plot gets 4000 - 200 - 400 -
    // 120 = 3280. Starting at 320 it ends at 3600, and the 400 below are for the time labels.
    plotHeight_ = float(height - th8 - (titles + 1) * thb - 120);
    // A target too low for the texts would make the height zero or negative, and a negative one
    // would turn the value scales upside down.
    if (plotHeight_ <= 0) plotHeight_ = 1;

    if (maxX_ == 0) minX_ = 0;
    if (maxX_ <= 0 || minX_ >= maxX_) {
        // The search starts far below the sample times, so the first sample replaces it. A window
        // whose start is not before its end keeps its start and has only the end replaced.
        float most = -1e11f;
        for (int i = 0; i < count; ++i) most = std::max(most, float(seconds_[std::size_t(i)]));
        maxX_ = most;
    }
    posXStp_ = (maxX_ - minX_) / 10;
    xScale_ = maxX_ != minX_ ? plotWidth_ / (maxX_ - minX_) : 0;

    for (int i = 0; i < n; ++i) {
        GraphSeries& s = series_[std::size_t(i)];
        s.YScale = s.MaxY != s.MinY ? plotHeight_ / (s.MaxY - s.MinY) : 0;
    }
}

std::vector<std::pair<float, QString>> uclVokGraph::valueLabels(const GraphSeries& s) const {
    // The quotient is rounded because float division may give slightly less than 10. For 0 to 50
    // the step is 5, which gives 10 divisions and eleven labels; a flat range has step 0 and gets
    // the single label MinY.
    const long divisions = s.PosYStp != 0 ? roundEven((s.MaxY - s.MinY) / s.PosYStp) : 0;
    std::vector<std::pair<float, QString>> labels;
    for (long k = 0; k <= divisions; ++k) {
        const float v = s.MinY + float(k) * s.PosYStp;
        labels.emplace_back(v, platform::formatNumber(v, s.FormatY));
    }
    return labels;
}

// Names of four or more characters are measured at two thirds of the font size, 8 points for 12,
// because drawScales prints them that way. The two places must keep the same limit and factor, or
// a name would not fit its column.
double uclVokGraph::nameWidth(platform::DrawTarget& t, const QString& name) {
    if (name.size() < 4) return t.textWidth(name);
    const double size = t.fontSize();
    t.setFontSize(size * 2 / 3);
    const double w = t.textWidth(name);
    t.setFontSize(size);
    return w;
}

double uclVokGraph::columnWidth(platform::DrawTarget& t, const GraphSeries& s) const {
    double widest = nameWidth(t, s.ValueName);
    for (const auto& label : valueLabels(s)) widest = std::max(widest, t.textWidth(label.second));
    return widest;
}

void uclVokGraph::drawScales(platform::DrawTarget& t) {
    const double right = double(plotLeft_) + plotWidth_;
    const double bottom = double(plotTop_) + plotHeight_;
    const long gridBack = t.isPrinter() ? platform::vbRgb(255, 255, 255) : t.backColor();

    // Frame and titles.
    t.setDrawWidth(scaleLineWidth_);
    t.box(plotLeft_, plotTop_, right, bottom, scaleColor_);
    // Must come before the grid colour is mixed further down, which reads this colour back from
    // the target.
    t.setForeColor(scaleColor_);
    const double titleGap = 1.5 * t.textHeight(QStringLiteral("8888"));
    if (!titleTop_.isEmpty())
        printAt(t, (t.scaleWidth() - t.textWidth(titleTop_)) / 2, plotTop_ - titleGap, titleTop_);
    if (!titleBottom_.isEmpty())
        printAt(t, (t.scaleWidth() - t.textWidth(titleBottom_)) / 2, bottom + titleGap, titleBottom_);

    // Time labels and the vertical grid; a label that would overlap the last one drawn is left out.
    const long grid = blendColor(gridBack, t.foreColor(), 0.8);
    const int count = pointsInUse();
    const int step = labelStep(minX_, maxX_, zoom_, count);
    double lastEnd = 0;
    for (int f = 0; f < count; f += step) {
        const float s = float(seconds_[std::size_t(f)]);
        if (s < minX_ || s > maxX_) continue;
        const double x = xPos(s);
        const QString label = platform::formatDate(dates_[std::size_t(f)], formatX_);
        const double w = t.textWidth(label);
        // A label that would run past the drawing area's right edge is left out, as one at its left is.
        if (!(lastEnd < x - w / 2) || x + w / 2 > areaRight_) continue;
        // Reached only for a label that fits, so tick, label and grid line are drawn together or
        // left out together.
        t.line(x, bottom, x, bottom + 40);
        printAt(t, x - w / 2, bottom + 80, label);
        // Keeps an eighth of half the width free after the label. At x 1000 with width 400 the
        // label ends at 1200 and lastEnd is 1225: an equally wide one at 1400 starts at 1200 and
        // is dropped, one at 1500 starts at 1300 and is drawn.
        lastEnd = x + 1.125 * w / 2;
        // On the window's first and last moment the frame already draws this line.
        if (s != minX_ && s != maxX_) {
            t.setDrawStyle(platform::vbDashDotDot);
            t.line(x, plotTop_, x, bottom, grid);
            t.setDrawStyle(platform::vbSolid);
        }
    }

    // Horizontal grid with ticks of 4 screen pixels on both sides.
    const double tick = 4 * tppX_;
    for (int g = 1; g <= 9; ++g) {
        // The lines stand at the tenths of the height, where the value labels stand too, since
        // PosYStp is a tenth of the range.
        const double y = plotTop_ + g * plotHeight_ / 10;
        t.line(plotLeft_ - tick, y, plotLeft_, y);
        t.line(right + tick, y, right, y);
        t.setDrawStyle(platform::vbDashDotDot);
        t.line(plotLeft_, y, right, y, grid);
        t.setDrawStyle(platform::vbSolid);
    }

    // One value column per visible series where the layout put it: series 0 left of the plot, the
    // others right of it.
    const QString zeros = QStringLiteral("00000");
    for (int i = 0; i < SampleDataCount(); ++i) {
        const GraphSeries& s = series_[std::size_t(i)];
        if (!s.SampleVisible) continue;
        t.setForeColor(s.ValueColor);
        const double anchor = columnEnds_[std::size_t(i)];
        const double nameY = setDrawTop_ + 2 * tppY_;
        if (s.ValueName.size() >= 4) {
            const double size = t.fontSize();
            t.setFontSize(size * 2 / 3);
            printRight(t, anchor, nameY, s.ValueName);
            t.setFontSize(size);
        } else {
            printRight(t, anchor, nameY, s.ValueName);
        }
        // Moves each label up by half a text height, so that it is centred on its grid line.
        const double half = t.textHeight(zeros) / 2;
        for (const auto& [v, text] : valueLabels(s)) printRight(t, anchor, yPos(v, i) - half, text);
    }
}

void uclVokGraph::drawSamples(platform::DrawTarget& t) {
    t.setDrawWidth(drawLineWidth_);
    t.setDrawStyle(platform::vbSolid);
    for (int i = 0; i < SampleDataCount(); ++i) {
        const GraphSeries& s = series_[std::size_t(i)];
        if (!s.SampleVisible) continue;
        const float bottom = plotTop_ + plotHeight_;
        auto y = [&](float v) { return bottom - (v - s.MinY) * s.YScale; };
        // Each pass draws the segment from sample j to j + 1, so LastIndex is the last sample's
        // index, not a count. A sample exactly at maxX_ starts no segment.
        for (int j = 0; j < s.LastIndex; ++j) {
            const float sj = float(seconds_[std::size_t(j)]);
            if (sj < minX_ || sj >= maxX_) continue;
            const float x0 = xPos(sj);
            const float x1 = xPos(float(seconds_[std::size_t(j) + 1]));
            const float v0 = s.Values[std::size_t(j)];
            const float v1 = s.Values[std::size_t(j) + 1];
            // A segment that ends in a gap shrinks to a point at its start, and one that begins in
            // a gap runs level at its end value, so no slanted line leads to or from a missing
            // reading.
            if (isGap(v1))
                t.line(x0, y(v0), x0, y(v0), s.ValueColor);
            else if (isGap(v0))
                t.line(x0, y(v1), x1, y(v1), s.ValueColor);
            else
                t.line(x0, y(v0), x1, y(v1), s.ValueColor);
        }
    }
    t.setFillStyle(platform::vbFSTransparent);
}

// Leaves the fill transparent again for later shapes, but the target's text colour stays the
// mark's; drawMarks sets its own before each text.
void uclVokGraph::drawMark(platform::DrawTarget& t, double x, double y, bool pointingUp, long color) {
    t.setFillColor(color);
    t.setForeColor(color);
    t.setFillStyle(platform::vbFSSolid);
    t.setDrawWidth(drawLineWidth_);
    // On screen the corners snap to whole pixels; on paper they stay in the page's own units.
    const double divX = t.isPrinter() ? 1 : double(roundEven(tppX_));
    const double divY = t.isPrinter() ? 1 : double(roundEven(tppY_));
    const auto corners = markTriangle(x, y, kMarkSize, pointingUp, divX, divY);
    t.polygon(std::vector<QPointF>(corners.begin(), corners.end()));
    t.setFillStyle(platform::vbFSTransparent);
}

void uclVokGraph::drawMarks(platform::DrawTarget& t) {
    const bool bold = t.fontBold();
    const double size = t.fontSize();
    t.setFontBold(false);
    // Set before the texts are measured, so that the sizes given to placeMarkLabels are those of
    // the printed text. Size and boldness are put back at the end.
    t.setFontSize(markTextPoints(size));
    const int h = leftSeriesCount(SampleDataCount());
    const double bottom = double(plotTop_) + plotHeight_;
    // Every triangle first, then the texts where they cover no triangle and no other text.
    std::vector<MarkLabel> labels;
    // Runs parallel to labels: entry k of both describes the same mark. The pointers lead into the
    // flag arrays, which do not change during this method.
    std::vector<std::pair<const QString*, long>> texts;
    auto mark = [&](double x, double y, bool pointingUp, bool textAbove, long color, const QString& flag) {
        drawMark(t, x, y, pointingUp, color);
        labels.push_back({x, y, pointingUp, textAbove, t.textWidth(flag), t.textHeight(flag)});
        texts.emplace_back(&flag, color);
    };
    for (int i = 0; i < SampleDataCount(); ++i) {
        SeriesEvents& e = events_[std::size_t(i)];
        if (!e.EventVisible) continue;
        const long color = series_[std::size_t(i)].ValueColor;
        const bool upper = i < h;
        // Each series has its own row, 150 below or above its neighbour's. Series 0 lies 300 under
        // the top of the plot and series 1, if still in the upper half, 450; in the lower half
        // series 2 lies 900 above the bottom.
        const double y = upper ? plotTop_ + (i / 2.0 + 1) * 300 : bottom - (i / 2.0 + 2) * 300;
        const int count = std::clamp(e.EventCount, 0, kMarks);
        for (int j = 0; j < count; ++j) {
            const float s = float(e.Marks[std::size_t(j)].seconds);
            const QString& flag = e.Flags[std::size_t(j)];
            if (s < minX_ || s > maxX_ || flag.isEmpty()) continue;
            mark(xPos(s), y, false, upper, color, flag);
            e.MarkRowY = float(y);
        }
    }
    if (pointFlagsVisible_) {
        const long red1 = platform::vbRgb(1, 0, 0);
        const int count = std::min(pointsInUse(), kMarks);
        for (int f = 0; f < count; ++f) {
            const float s = float(seconds_[std::size_t(f)]);
            const QString& flag = pointFlags_[std::size_t(f)];
            if (s < minX_ || s > maxX_ || flag.isEmpty()) continue;
            mark(xPos(s), bottom - 300, true, false, red1, flag);
            pointMarkRowY_ = float(bottom - 300);
        }
    }
    const QRectF plot(plotLeft_, plotTop_, plotWidth_, plotHeight_);
    const auto places = placeMarkLabels(labels, plot, areaLeft_, areaRight_, tppY_);
    // A light series colour (pure green on white) would leave its small text pale.
    const long back = t.isPrinter() ? platform::vbRgb(255, 255, 255) : t.backColor();
    for (std::size_t k = 0; k < places.size(); ++k) {
        // A mark whose text found no free place keeps its triangle and loses only the text.
        if (!places[k]) continue;
        t.setForeColor(readableColor(texts[k].second, back));
        printAt(t, places[k]->x(), places[k]->y(), *texts[k].first);
    }
    t.setFontBold(bold);
    t.setFontSize(size);
}

}  // namespace graph
