#include "graph/uclVokGraph.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "graph/GraphLayout.h"
#include "graph/GraphScale.h"
#include "platform/VbFormat.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/VbColor.h"

namespace graph {

namespace {

constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
const QString kCrLf = QStringLiteral("\r\n");
const QString kLabelFormat = QStringLiteral("mm/dd hh:nn:ss");
// Between a value column and the plot's frame: its 4-pixel ticks and 2 pixels to spare.
constexpr double kColumnGapPixels = 6;

void checkIndex(long index, long size, const char* what) {
    if (index < 0 || index >= size) throw std::out_of_range(what);
}

// The key codes the hosts test, as the original platform numbers them.
int keyCodeOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left:
            return kKeyLeft;
        case Qt::Key_Up:
            return kKeyUp;
        case Qt::Key_Right:
            return kKeyRight;
        case Qt::Key_Down:
            return kKeyDown;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            break;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
    return 0;
}

int shiftOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

int buttonOf(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

// Text printed with its right end at x.
void printRight(platform::DrawTarget& t, double x, double y, const QString& text) {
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

uclVokGraph::uclVokGraph(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The hosts follow the pointer over the marks without a button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hslWidth_ = new QScrollBar(Qt::Horizontal, this);
    hslWidth_->setObjectName(QStringLiteral("hslWidth"));
    hslWidth_->hide();
    connect(hslWidth_, &QScrollBar::valueChanged, this, &uclVokGraph::scrolled);
    setTwipsPerPixel(platform::twipsPerPixel(platform::screenDpi()),
                     platform::twipsPerPixel(platform::screenDpi()));
    ownPicture_.setBackColor(platform::vbRgb(255, 255, 255));
    ownPicture_.cls();
    takeWidgetFont();
    applyFrame();
    Clear();
}

uclVokGraph::~uclVokGraph() = default;

// ---------------------------------------------------------------- series, points and marks

const uclVokGraph::GraphSeries& uclVokGraph::slot(long index) const {
    checkIndex(index, long(series_.size()), "series index out of range");
    return series_[std::size_t(index)];
}

uclVokGraph::GraphSeries& uclVokGraph::slot(long index) {
    checkIndex(index, long(series_.size()), "series index out of range");
    return series_[std::size_t(index)];
}

const uclVokGraph::SeriesEvents& uclVokGraph::marks(long index) const {
    checkIndex(index, long(events_.size()), "series index out of range");
    return events_[std::size_t(index)];
}

uclVokGraph::SeriesEvents& uclVokGraph::marks(long index) {
    checkIndex(index, long(events_.size()), "series index out of range");
    return events_[std::size_t(index)];
}

long uclVokGraph::AddSample(const QString& Names, long Colors, const QString& Formats, float FullScale) {
    long index = 0;
    if (!series_[0].ValueName.isEmpty()) {
        index = SampleDataCount();
        series_.resize(series_.size() + 1);
        events_.resize(events_.size() + 1);
    }
    GraphSeries& s = series_[std::size_t(index)];
    s.ValueName = Names;
    s.ValueColor = Colors;
    s.SampleVisible = true;
    s.FullScale = FullScale;
    if (!Formats.isEmpty()) s.FormatY = Formats;
    events_[std::size_t(index)].EventVisible = false;
    return index;
}

void uclVokGraph::Clear() {
    series_.assign(2, GraphSeries());
    events_.assign(2, SeriesEvents());
    sampleCount_ = 0;
    cursorIndex_ = 0;
    readoutOffset_ = 0;
    std::fill(pointFlags_.begin(), pointFlags_.end() - 1, QString());
}

QString uclVokGraph::ValueName(long Index) const {
    return isSeries(Index) ? series_[std::size_t(Index)].ValueName : QString();
}

void uclVokGraph::setValueName(long Index, const QString& name) {
    if (isSeries(Index)) series_[std::size_t(Index)].ValueName = name;
}

long uclVokGraph::ValueColor(long Index) const {
    return isSeries(Index) ? series_[std::size_t(Index)].ValueColor : 0;
}

void uclVokGraph::setValueColor(long Index, long color) {
    if (isSeries(Index)) series_[std::size_t(Index)].ValueColor = color;
}

QString uclVokGraph::FormatY(int SampleNum) const {
    return slot(SampleNum).FormatY;
}

void uclVokGraph::setFormatY(const QString& format, int SampleNum) {
    slot(SampleNum).FormatY = format;
}

bool uclVokGraph::SampleVisible(int SampleNum) const {
    return slot(SampleNum).SampleVisible;
}

void uclVokGraph::setSampleVisible(int SampleNum, bool visible) {
    if (isSeries(SampleNum)) series_[std::size_t(SampleNum)].SampleVisible = visible;
}

float uclVokGraph::MinY(int SampleNum) const {
    return slot(SampleNum).MinY;
}

void uclVokGraph::setMinY(float value, int SampleNum) {
    if (isSeries(SampleNum)) series_[std::size_t(SampleNum)].MinY = value;
}

float uclVokGraph::MaxY(int SampleNum) const {
    return slot(SampleNum).MaxY;
}

void uclVokGraph::setMaxY(float value, int SampleNum) {
    if (isSeries(SampleNum)) series_[std::size_t(SampleNum)].MaxY = value;
}

float uclVokGraph::FullScale(int SampleNum) const {
    return slot(SampleNum).FullScale;
}

float uclVokGraph::PosYStp(int SampleNum) const {
    return slot(SampleNum).PosYStp;
}

platform::OleDate uclVokGraph::valueX(int Index) const {
    checkIndex(Index, kPoints, "X point index out of range");
    return dates_[std::size_t(Index)];
}

void uclVokGraph::setValueX(int Index, platform::OleDate date) {
    checkIndex(Index, kPoints, "X point index out of range");
    dates_[std::size_t(Index)] = date;
    seconds_[std::size_t(Index)] = Index == 0 ? 0 : secondsFrom(dates_[0], date);
}

void uclVokGraph::setDataX(int Number, platform::OleDate date) {
    if (Number >= kPoints - 1) return;
    setValueX(Number, date);
    if (sampleCount_ < Number) sampleCount_ = Number;
}

std::int32_t uclVokGraph::Seconds(int Index) const {
    checkIndex(Index, kPoints, "X point index out of range");
    return seconds_[std::size_t(Index)];
}

float uclVokGraph::valueY(int Index, int Number) const {
    checkIndex(Number, kPoints, "sample index out of range");
    return slot(Index).Values[std::size_t(Number)];
}

void uclVokGraph::setValueY(int Index, int Number, float value) {
    if (!isSeries(Index)) return;
    checkIndex(Number, kPoints, "sample index out of range");
    GraphSeries& s = series_[std::size_t(Index)];
    s.Values[std::size_t(Number)] = value;
    if (s.LastIndex < Number) s.LastIndex = Number;
}

void uclVokGraph::setSampleCount(int count) {
    // More points than the axis holds cannot be drawn or read.
    if (count > kPoints) throw std::out_of_range("sample count above the X points");
    sampleCount_ = count;
}

platform::OleDate uclVokGraph::EventX(int GasNo, int Number) const {
    checkIndex(Number, kMarks, "mark index out of range");
    return marks(GasNo).Marks[std::size_t(Number)].date;
}

void uclVokGraph::setEventX(int GasNo, int Number, platform::OleDate date) {
    if (Number >= kMarks - 1) return;
    checkIndex(Number, kMarks, "mark index out of range");
    SeriesEvents& e = marks(GasNo);
    EventMark& m = e.Marks[std::size_t(Number)];
    m.date = date;
    // Point 0 not yet written: no time to count from.
    if (roundEven(dates_[0]) == 0) {
        m.seconds = 0;
        return;
    }
    m.seconds = secondsFrom(dates_[0], date);
    if (e.EventCount < Number) e.EventCount = Number;
}

QString uclVokGraph::EventFlag(int SampleNum, int Index) const {
    checkIndex(Index, kMarks, "flag index out of range");
    return isSeries(SampleNum) ? events_[std::size_t(SampleNum)].Flags[std::size_t(Index)]
                               : pointFlags_[std::size_t(Index)];
}

void uclVokGraph::setEventFlag(int SampleNum, int Index, const QString& flag) {
    if (Index >= kMarks - 1) return;
    checkIndex(Index, kMarks, "flag index out of range");
    if (isSeries(SampleNum))
        events_[std::size_t(SampleNum)].Flags[std::size_t(Index)] = flag;
    else
        pointFlags_[std::size_t(Index)] = flag;
}

bool uclVokGraph::EventVisible(int SampleNum) const {
    return isSeries(SampleNum) ? events_[std::size_t(SampleNum)].EventVisible : pointFlagsVisible_;
}

void uclVokGraph::setEventVisible(int SampleNum, bool visible) {
    if (isSeries(SampleNum))
        events_[std::size_t(SampleNum)].EventVisible = visible;
    else
        pointFlagsVisible_ = visible;
}

int uclVokGraph::EventCount(int GasNo) const {
    return marks(GasNo).EventCount;
}

void uclVokGraph::setEventCount(int GasNo, int count) {
    marks(GasNo).EventCount = count;
}

float uclVokGraph::MarkRowY(int GasNo) const {
    return marks(GasNo).MarkRowY;
}

// ---------------------------------------------------------------- look

long uclVokGraph::BackColor() const {
    return ownPicture_.backColor();
}

void uclVokGraph::setBackColor(long color) {
    ownPicture_.setBackColor(color);
}

void uclVokGraph::setCursorColor(long color) {
    cursorColor_ = color;
    update();
}

void uclVokGraph::setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    update();
}

void uclVokGraph::setAppearance(long appearance) {
    appearance_ = appearance;
    applyFrame();
}

void uclVokGraph::setBorderStyle(long style) {
    borderStyle_ = style;
    applyFrame();
}

void uclVokGraph::applyFrame() {
    if (borderStyle_ == 0)
        setFrameStyle(QFrame::NoFrame);
    else
        setFrameStyle(appearance_ == 0 ? (QFrame::Box | QFrame::Plain) : (QFrame::Panel | QFrame::Sunken));
}

void uclVokGraph::setFontBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
    ownPicture_.setFontBold(bold);
}

void uclVokGraph::takeWidgetFont() {
    const QFont f = font();
    ownPicture_.setFontName(f.family());
    ownPicture_.setFontSize(f.pointSizeF() > 0 ? f.pointSizeF() : 9);
    ownPicture_.setFontBold(f.bold());
}

void uclVokGraph::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) takeWidgetFont();
    QFrame::changeEvent(event);
}

void uclVokGraph::setMousePointer(int pointer) {
    mousePointer_ = pointer;
    if (pointer == 11)
        setCursor(Qt::WaitCursor);
    else if (pointer == 99)
        setCursor(mouseIcon_);
    else
        unsetCursor();
}

void uclVokGraph::PopupMenu(QMenu* menu) {
    if (menu) menu->exec(QCursor::pos());
}

void uclVokGraph::setTwipsPerPixel(double x, double y) {
    tppX_ = x > 0 ? x : 15;
    tppY_ = y > 0 ? y : 15;
    ownPicture_.setTwipsPerPixel(tppX_, tppY_);
}

void uclVokGraph::setPictureTarget(platform::DrawTarget* picture) {
    picGraph_ = picture ? picture : &ownPicture_;
}

// ---------------------------------------------------------------- drawing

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

float uclVokGraph::xPos(float vals) const {
    return (vals - minX_) * xScale_ + plotLeft_;
}

float uclVokGraph::yPos(float vals, int SampleNum) const {
    const GraphSeries& s = slot(SampleNum);
    return plotTop_ + plotHeight_ - (vals - s.MinY) * s.YScale;
}

float uclVokGraph::xData(float vals) const {
    return xScale_ == 0 ? minX_ : (vals - plotLeft_) / xScale_ + minX_;
}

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

int uclVokGraph::pointsInUse() const {
    return std::clamp(sampleCount_, 0, kPoints);
}

void uclVokGraph::ShowWhole() {
    setZoom(1);
    setMinX(0);
    setMaxX(0);
    setMinY(0);
    setMaxY(0);
    Refresh();
}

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

QSize uclVokGraph::pictureSize() const {
    QSize size = contentsRect().size();
    // The zoom's scroll bar (shown for a factor above 1) sits below the picture with 60 twips to spare.
    if (hslWidth_->isVisibleTo(this))
        size.setHeight(size.height() - hslWidth_->sizeHint().height() - int(std::lround(60 / tppY_)));
    return size.expandedTo(QSize(1, 1));
}

void uclVokGraph::sizePicture() {
    if (picGraph_ == &ownPicture_) ownPicture_.resize(pictureSize());
}

void uclVokGraph::placeScrollBar() {
    if (!hslWidth_->isVisibleTo(this)) return;
    const QRect inner = contentsRect();
    const int h = hslWidth_->sizeHint().height();
    hslWidth_->setGeometry(inner.left(), inner.bottom() + 1 - h - int(std::lround(60 / tppY_)), inner.width(),
                           h);
}

void uclVokGraph::paint() {
    if (!autoRedraw_ && !inRefresh_) return;
    platform::DrawTarget& t = target();
    if (setDrawWidth_ == 0) setDrawWidth_ = float(picture().scaleWidth());
    if (setDrawHeight_ == 0) setDrawHeight_ = float(picture().scaleHeight());
    if (sampleCount_ <= 0) return;
    picture().cls();
    layout(t);
    placeScrollBar();
    if (xScale_ > 0) {
        drawScales(t);
        drawSamples(t);
        drawMarks(t);
        DrawCursor();
    }
}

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
        s.MinY = r.minY;
        s.MaxY = r.maxY;
        s.PosYStp = (s.MaxY - s.MinY) / 10;
    }

    // The room the format texts ask for: the first half of the series' on the left, all of them in all.
    const int h = leftSeriesCount(n);
    double allLabels = 0;
    double leftLabels = setDrawLeft_;
    std::vector<ValueColumn> columns(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const GraphSeries& s = series_[std::size_t(i)];
        const double w = t.textWidth(s.FormatY);
        allLabels += w + 240;
        if (i < h) leftLabels += w + 180;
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
    plotHeight_ = float(height - th8 - (titles + 1) * thb - 120);
    if (plotHeight_ <= 0) plotHeight_ = 1;

    if (maxX_ == 0) minX_ = 0;
    if (maxX_ <= 0 || minX_ >= maxX_) {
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
    const long divisions = s.PosYStp != 0 ? roundEven((s.MaxY - s.MinY) / s.PosYStp) : 0;
    std::vector<std::pair<float, QString>> labels;
    for (long k = 0; k <= divisions; ++k) {
        const float v = s.MinY + float(k) * s.PosYStp;
        labels.emplace_back(v, platform::formatNumber(v, s.FormatY));
    }
    return labels;
}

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
        t.line(x, bottom, x, bottom + 40);
        printAt(t, x - w / 2, bottom + 80, label);
        lastEnd = x + 1.125 * w / 2;
        if (s != minX_ && s != maxX_) {
            t.setDrawStyle(platform::vbDashDotDot);
            t.line(x, plotTop_, x, bottom, grid);
            t.setDrawStyle(platform::vbSolid);
        }
    }

    // Horizontal grid with ticks of 4 screen pixels on both sides.
    const double tick = 4 * tppX_;
    for (int g = 1; g <= 9; ++g) {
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
        for (int j = 0; j < s.LastIndex; ++j) {
            const float sj = float(seconds_[std::size_t(j)]);
            if (sj < minX_ || sj >= maxX_) continue;
            const float x0 = xPos(sj);
            const float x1 = xPos(float(seconds_[std::size_t(j) + 1]));
            const float v0 = s.Values[std::size_t(j)];
            const float v1 = s.Values[std::size_t(j) + 1];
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
    t.setFontSize(markTextPoints(size));
    const int h = leftSeriesCount(SampleDataCount());
    const double bottom = double(plotTop_) + plotHeight_;
    // Every triangle first, then the texts where they cover no triangle and no other text.
    std::vector<MarkLabel> labels;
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
        if (!places[k]) continue;
        t.setForeColor(readableColor(texts[k].second, back));
        printAt(t, places[k]->x(), places[k]->y(), *texts[k].first);
    }
    t.setFontBold(bold);
    t.setFontSize(size);
}

// ---------------------------------------------------------------- cursor, zoom and pointing

int uclVokGraph::FindSampleIndex(float x) const {
    return findSampleIndex(std::span<const std::int32_t>(seconds_.data(), std::size_t(pointsInUse())), x);
}

void uclVokGraph::DrawCursor() {
    const int count = pointsInUse();
    if (count <= 0) return;
    auto index = [&] { return int(std::clamp(roundEven(cursorIndex_), 0L, long(count - 1))); };
    auto secondsAt = [&](int i) { return float(seconds_[std::size_t(i)]); };

    // Keep the cursor inside the visible range: the last point at or before the nearer end.
    int i = index();
    float reference = 0;
    bool outside = true;
    if (minX_ > secondsAt(i))
        reference = minX_;
    else if (maxX_ < secondsAt(i))
        reference = maxX_;
    else
        outside = false;
    if (outside) {
        int c = std::max(FindSampleIndex(reference), 0);
        if (reference > secondsAt(c)) c = std::min(c + 1, count - 1);
        if (reference < secondsAt(c)) c = std::max(c - 1, 0);
        cursorIndex_ = float(c);
        i = c;
    }

    const float x = xPos(secondsAt(i));
    cursor_.lineX = x;
    cursor_.lineTop = plotTop_ + float(tppY_);
    cursor_.lineBottom = plotTop_ + plotHeight_ - float(tppY_);

    formatX_ = kLabelFormat;
    QStringList lines;
    lines << QLatin1Char('[') + platform::formatDate(dates_[std::size_t(i)], formatX_) + QLatin1Char(']');
    for (int k = 0; k < SampleDataCount(); ++k) {
        GraphSeries& s = series_[std::size_t(k)];
        if (!s.SampleVisible) continue;
        if (s.FormatY.isEmpty()) s.FormatY = QStringLiteral("##0.0");
        const float v = s.Values[std::size_t(i)];
        lines << s.ValueName + QStringLiteral(" : ") +
                     (isGap(v) ? QStringLiteral("-----") : platform::formatNumber(v, s.FormatY));
    }
    cursor_.readout = lines.join(kCrLf) + kCrLf;

    // The label's size in the picture's font: the widest line by the lines' count.
    const platform::DrawTarget& pic = picture();
    double width = 0;
    for (const QString& line : lines) width = std::max(width, pic.textWidth(line));
    cursor_.readoutWidth = float(width);
    cursor_.readoutHeight = float(lines.size() * pic.textHeight(QStringLiteral("8")));

    // The label sits above the lowest plotted sample of every series, shifted by the offset.
    float d = -1e8f;
    for (int k = 0; k < SampleDataCount(); ++k)
        d = std::max(d, yPos(series_[std::size_t(k)].Values[std::size_t(i)], k));
    d = std::clamp(d, plotTop_, plotTop_ + plotHeight_);
    cursor_.readoutTop = readoutOffset_ * float(tppY_) + d - cursor_.readoutHeight;
    const bool rightOfLine = secondsAt(i) <= minX_ + (maxX_ - minX_) / 2;
    cursor_.readoutLeft = rightOfLine ? x + 2 * float(tppX_) : x - cursor_.readoutWidth - 2 * float(tppX_);
    cursor_.placed = true;
    // The readout is painted; screen readers get the same lines from the control's description.
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
    update();
}

void uclVokGraph::setZoom(int z) {
    const int n = pointsInUse();
    // A factor below 1 has no window; too few points have nothing to zoom.
    if (n < 2 || z < 1) return;
    zoom_ = z;
    const ZoomWindow w = zoomWindow(n, z);
    {
        const QSignalBlocker block(hslWidth_);
        hslWidth_->setRange(0, w.barMax);
        hslWidth_->setPageStep(w.largeChange);
        hslWidth_->setSingleStep(1);
        hslWidth_->setValue(0);
    }
    hslWidth_->setVisible(w.barVisible);
    minX_ = 0;
    maxX_ = float(seconds_[std::size_t(w.lastIndex)]);
}

void uclVokGraph::scrolled(int value) {
    const int n = pointsInUse();
    if (n < 1) return;
    const int first = std::clamp(value, 0, n - 1);
    minX_ = float(seconds_[std::size_t(first)]);
    maxX_ = float(seconds_[std::size_t(zoomWindowEnd(n, zoom_, first))]);
    Refresh();
}

void uclVokGraph::SearchEvent(float valueX, long valueY, platform::OleDate& EvtDate, QString& EvtName) const {
    long bestX = 99999999, bestY = 99999999;
    platform::OleDate bestDate = 0;
    QString bestName;
    if (minX_ <= valueX && valueX <= maxX_) {
        for (int i = 0; i < SampleDataCount(); ++i) {
            const SeriesEvents& e = events_[std::size_t(i)];
            const int count = std::clamp(e.EventCount, 0, kMarks);
            for (int j = 0; j < count; ++j) {
                const QString& flag = e.Flags[std::size_t(j)];
                if (flag.isEmpty()) continue;
                const float dx = std::fabs(float(e.Marks[std::size_t(j)].seconds) - valueX);
                const float dy = std::fabs(e.MarkRowY - float(valueY));
                // The kept distances are whole numbers, so a nearer mark must beat the rounded one.
                if (dx < float(bestX)) {
                    bestX = roundEven(dx);
                    bestY = roundEven(dy);
                } else if (dx == float(bestX) && dy < float(bestY)) {
                    bestY = roundEven(dy);
                } else {
                    continue;
                }
                bestDate = e.Marks[std::size_t(j)].date;
                bestName = flag;
            }
        }
    }
    if ((maxX_ - minX_) / 40 > float(bestX) && bestY < 180) {
        EvtDate = bestDate;
        EvtName = bestName;
    } else {
        EvtDate = 0;
        EvtName.clear();
    }
}

void uclVokGraph::handleKey(int keyCode, int shift) {
    const bool shifted = (shift & 1) != 0;
    const double h = picture().scaleHeight() / tppY_;
    const int count = sampleCount_;
    bool moved = true;
    switch (keyCode) {
        case kKeyLeft:
            if (!shifted && cursorIndex_ > 0)
                cursorIndex_ -= 1;
            else if (shifted && cursorIndex_ >= 10)
                cursorIndex_ -= 10;
            else
                moved = false;
            break;
        case kKeyRight:
            if (!shifted && cursorIndex_ < count - 1)
                cursorIndex_ += 1;
            else if (shifted && cursorIndex_ < count - 11)
                cursorIndex_ += 10;
            else
                moved = false;
            break;
        case kKeyUp:
            if (readoutOffset_ > -h)
                readoutOffset_ -= shifted ? 10 : 1;
            else
                moved = false;
            break;
        case kKeyDown:
            if (readoutOffset_ < h)
                readoutOffset_ += shifted ? 10 : 1;
            else
                moved = false;
            break;
        default:
            moved = false;
    }
    if (moved) DrawCursor();
}

void uclVokGraph::placeCursorAt(float x) {
    // An empty graph has no point to put the cursor on.
    if (pointsInUse() <= 0) return;
    cursorIndex_ = float(FindSampleIndex(xData(x)));
    DrawCursor();
}

// ---------------------------------------------------------------- events

MouseArgs uclVokGraph::mouseArgs(const QMouseEvent* event, int button) const {
    const QPointF p = event->position() - QPointF(contentsRect().topLeft());
    return MouseArgs{button, shiftOf(event->modifiers()), float(p.x() * tppX_), float(p.y() * tppY_)};
}

void uclVokGraph::keyPressEvent(QKeyEvent* event) {
    KeyArgs args{keyCodeOf(event->key()), shiftOf(event->modifiers())};
    emit KeyDown(args);
    if (!event->text().isEmpty() && event->text().at(0).unicode() < 256) {
        int ascii = event->text().at(0).unicode();
        emit KeyPress(ascii);
    }
    handleKey(args.KeyCode, args.Shift);
    event->accept();
}

void uclVokGraph::keyReleaseEvent(QKeyEvent* event) {
    KeyArgs args{keyCodeOf(event->key()), shiftOf(event->modifiers())};
    emit KeyUp(args);
    event->accept();
}

void uclVokGraph::mousePressEvent(QMouseEvent* event) {
    MouseArgs args = mouseArgs(event, buttonOf(event->button()));
    emit MouseDown(args);
    placeCursorAt(args.X);
}

void uclVokGraph::mouseMoveEvent(QMouseEvent* event) {
    MouseArgs args = mouseArgs(event, buttonOf(event->buttons()));
    emit MouseMove(args);
}

void uclVokGraph::mouseReleaseEvent(QMouseEvent* event) {
    MouseArgs args = mouseArgs(event, buttonOf(event->button()));
    emit MouseUp(args);
    if (rect().contains(event->position().toPoint())) emit Click();
}

void uclVokGraph::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is the double click itself, not another MouseDown: a host
    // that opens a window on MouseDown would open it twice.
    emit DblClick();
    event->accept();
}

void uclVokGraph::focusInEvent(QFocusEvent* event) {
    cursorSolid_ = true;
    update();
    QFrame::focusInEvent(event);
}

void uclVokGraph::focusOutEvent(QFocusEvent* event) {
    cursorSolid_ = false;
    update();
    QFrame::focusOutEvent(event);
}

void uclVokGraph::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect inner = contentsRect();
    p.setClipRect(inner);
    p.fillRect(inner, platform::toQColor(BackColor()));
    p.drawImage(inner.topLeft(), ownPicture_.image());
    if (!cursorVisible_ || !cursor_.placed) return;
    p.translate(inner.topLeft());
    auto px = [&](float twipsX) { return double(twipsX) / tppX_; };
    auto py = [&](float twipsY) { return double(twipsY) / tppY_; };
    QPen pen(platform::toQColor(cursorColor_), 1, cursorSolid_ ? Qt::SolidLine : Qt::DotLine);
    p.setPen(pen);
    p.drawLine(QPointF(px(cursor_.lineX), py(cursor_.lineTop)),
               QPointF(px(cursor_.lineX), py(cursor_.lineBottom)));
    // The readout as plain text, one line under the other, on the picture's background in a thin
    // frame, so the traces under it do not run through its figures.
    const QRectF box(px(cursor_.readoutLeft) - 2, py(cursor_.readoutTop) - 1, px(cursor_.readoutWidth) + 4,
                     py(cursor_.readoutHeight) + 2);
    p.fillRect(box, platform::toQColor(BackColor()));
    p.setPen(QPen(platform::toQColor(blendColor(BackColor(), scaleColor_, 0.5)), 1));
    p.drawRect(box);
    p.setPen(Qt::black);
    p.setFont(font());
    const QFontMetricsF metrics(font());
    double y = py(cursor_.readoutTop) + metrics.ascent();
    const QStringList lines = cursor_.readout.split(kCrLf, Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        p.drawText(QPointF(px(cursor_.readoutLeft), y), line);
        y += py(float(picture().textHeight(QStringLiteral("8"))));
    }
}

}  // namespace graph
