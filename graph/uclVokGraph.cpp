// The graph control's data model: its creation, the series with their samples, the X points, the
// event marks and flags, and its look. The drawing is in uclVokGraphDraw.cpp, the cursor, zoom and
// pointing in uclVokGraphCursor.cpp.

#include "graph/uclVokGraph.h"

#include <QEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <stdexcept>

#include "graph/GraphScale.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/VbColor.h"

namespace graph {

namespace {

// The index is tested while still signed: once cast to size_t, a negative one would turn into a
// huge position.
void checkIndex(long index, long size, const char* what) {
    if (index < 0 || index >= size) throw std::out_of_range(what);
}

// The key codes the hosts test, as the original platform numbers them.

}  // namespace

uclVokGraph::uclVokGraph(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The hosts follow the pointer over the marks without a button held.
    setMouseTracking(true);
    // Qt no longer erases the background before a paint event, so the painting has to cover the
    // whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hslWidth_ = new QScrollBar(Qt::Horizontal, this);
    hslWidth_->setObjectName(QStringLiteral("hslWidth"));
    hslWidth_->hide();
    connect(hslWidth_, &QScrollBar::valueChanged, this, &uclVokGraph::scrolled);
    setTwipsPerPixel(platform::twipsPerPixel(platform::screenDpi()),
                     platform::twipsPerPixel(platform::screenDpi()));
    ownPicture_.setBackColor(platform::vbRgb(255, 255, 255));
    ownPicture_.cls();
    // The picture keeps its own copy of the font. changeEvent refreshes it only when the font
    // changes, so the starting font has to be fetched here.
    takeWidgetFont();
    applyFrame();
    // Creates the first series and mark entries; until then both vectors are empty and slot() or
    // marks() would throw.
    Clear();
}

uclVokGraph::~uclVokGraph() = default;

// ---------------------------------------------------------------- series, points and marks

const uclVokGraph::GraphSeries& uclVokGraph::slot(long index) const {
    checkIndex(index, long(series_.size()), "series index out of range");
    return series_[std::size_t(index)];
}

// The strict way to a series: a wrong index throws. Members that test isSeries first do nothing or
// return an empty value instead, so the two kinds of access differ in what a caller sees.
uclVokGraph::GraphSeries& uclVokGraph::slot(long index) {
    checkIndex(index, long(series_.size()), "series index out of range");
    return series_[std::size_t(index)];
}

const uclVokGraph::SeriesEvents& uclVokGraph::marks(long index) const {
    checkIndex(index, long(events_.size()), "series index out of range");
    return events_[std::size_t(index)];
}

// The marks of series n sit at the same index n as its samples, which holds because Clear and
// AddSample size both vectors together.
uclVokGraph::SeriesEvents& uclVokGraph::marks(long index) {
    checkIndex(index, long(events_.size()), "series index out of range");
    return events_[std::size_t(index)];
}

long uclVokGraph::AddSample(const QString& Names, long Colors, const QString& Formats, float FullScale) {
    // The hosts number their series by gas slot, so the calls alone place a series: the first after
    // Clear fills slot 0 whatever its name, and a gas without a name keeps its slot.
    long index = 0;
    if (slotZeroFilled_) {
        index = SampleDataCount();
        series_.resize(series_.size() + 1);
        events_.resize(events_.size() + 1);
    }
    slotZeroFilled_ = true;
    // Taken only after the resize above, which may move the entries and would leave an earlier
    // reference dangling.
    GraphSeries& s = series_[std::size_t(index)];
    s.ValueName = Names;
    s.ValueColor = Colors;
    s.SampleVisible = true;
    s.FullScale = FullScale;
    // An empty format keeps the one a new GraphSeries starts with.
    if (!Formats.isEmpty()) s.FormatY = Formats;
    events_[std::size_t(index)].EventVisible = false;
    return index;
}

// Series, marks and cursor position start afresh, while the X dates, their seconds and the look
// stay. A new load therefore has to write point 0 before the other points and the marks, because
// their seconds count from it.
void uclVokGraph::Clear() {
    series_.assign(2, GraphSeries());
    events_.assign(2, SeriesEvents());
    slotZeroFilled_ = false;
    sampleCount_ = 0;
    cursorIndex_ = 0;
    readoutOffset_ = 0;
    // The last entry is left out because setEventFlag refuses that index and so never fills it.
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
    // Point 0 is the origin: with it at 10:00:00, a point at 10:01:30 gets 90. Writing point 0
    // again does not recompute the seconds already stored for other points or marks, so it has to
    // come first.
    seconds_[std::size_t(Index)] = Index == 0 ? 0 : secondsFrom(dates_[0], date);
}

void uclVokGraph::setDataX(int Number, platform::OleDate date) {
    // Points past the limit are dropped silently, so a long feed simply stops growing; a negative
    // number passes this test and throws in setValueX.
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
    // An unknown series is ignored, but a sample number out of range throws, even though both come
    // from the same caller.
    if (!isSeries(Index)) return;
    checkIndex(Number, kPoints, "sample index out of range");
    GraphSeries& s = series_[std::size_t(Index)];
    s.Values[std::size_t(Number)] = value;
    // Only ever raised here, so samples may arrive in any order and a rewritten earlier one does
    // not shorten the series.
    if (s.LastIndex < Number) s.LastIndex = Number;
}

void uclVokGraph::setSampleCount(int count) {
    // More points than the axis holds cannot be drawn or read.
    if (count > kPoints) throw std::out_of_range("sample count above the X points");
    // Replaces the count outright, so unlike setDataX it can also lower it.
    sampleCount_ = count;
}

platform::OleDate uclVokGraph::EventX(int GasNo, int Number) const {
    checkIndex(Number, kMarks, "mark index out of range");
    return marks(GasNo).Marks[std::size_t(Number)].date;
}

void uclVokGraph::setEventX(int GasNo, int Number, platform::OleDate date) {
    if (Number >= kMarks - 1) return;
    // Numbers too high have already been dropped above, so this catches only negative ones.
    checkIndex(Number, kMarks, "mark index out of range");
    SeriesEvents& e = marks(GasNo);
    EventMark& m = e.Marks[std::size_t(Number)];
    m.date = date;
    // Point 0 not yet written: no time to count from.
    if (roundEven(dates_[0]) == 0) {
        // The date is kept but the mark counts as second 0 and EventCount is not raised. Nothing
        // here recomputes it later, which is why TrendPlot::Load writes the X points before the
        // marks.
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

// A number that is no series addresses the flags of the X points, where Index is a point and not a
// mark. TrendPlot::Load places "Alarm" at point 360 this way, through kFlagSeries.
void uclVokGraph::setEventFlag(int SampleNum, int Index, const QString& flag) {
    if (Index >= kMarks - 1) return;
    checkIndex(Index, kMarks, "flag index out of range");
    if (isSeries(SampleNum))
        events_[std::size_t(SampleNum)].Flags[std::size_t(Index)] = flag;
    else
        pointFlags_[std::size_t(Index)] = flag;
}

// The X-point flags share a single switch, while each series has its own.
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

// Overrides the count that setEventX raises by itself, so it has to follow those calls, as it does
// in TrendPlot::Load.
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

// Reaches only the control's own picture, even while setPictureTarget has directed the drawing
// elsewhere, and requests no repaint.
void uclVokGraph::setBackColor(long color) {
    ownPicture_.setBackColor(color);
}

void uclVokGraph::setCursorColor(long color) {
    cursorColor_ = color;
    // Only queues a paint event, so several changes in a row can share one repaint.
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

// Border style 0 wins over the appearance. Both setters end here and the frame is derived from
// both stored values, so they may be called in either order.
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
    // A font sized in pixels reports -1 points; the picture then gets 9.
    ownPicture_.setFontSize(f.pointSizeF() > 0 ? f.pointSizeF() : 9);
    ownPicture_.setFontBold(f.bold());
}

void uclVokGraph::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) takeWidgetFont();
    QFrame::changeEvent(event);
}

// 11 shows the wait cursor and 99 the icon held in mouseIcon_ at this moment; other values give up
// the control's own cursor, so the parent's applies again.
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
    // exec returns only when the menu has closed, so the caller waits here.
    if (menu) menu->exec(QCursor::pos());
}

void uclVokGraph::setTwipsPerPixel(double x, double y) {
    // A factor of zero or less would break later divisions, so 15 stands in: 1440 twips to the
    // inch at 96 dots per inch.
    tppX_ = x > 0 ? x : 15;
    tppY_ = y > 0 ? y : 15;
    ownPicture_.setTwipsPerPixel(tppX_, tppY_);
}

void uclVokGraph::setPictureTarget(platform::DrawTarget* picture) {
    // The target is borrowed, not owned: it has to outlive its use here, and passing null returns
    // the drawing to the control's own picture.
    picGraph_ = picture ? picture : &ownPicture_;
}

}  // namespace graph
