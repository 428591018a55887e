#pragma once
// The trend graph control: series of single samples over one time axis of X points, event marks
// with flag texts, a row of flags on X points, titles, value scales, a cursor with its readout and
// a zoom. It draws on its own picture, on a printer page or on any other drawing target through
// one drawing code; setters only store data, and only Refresh draws. On screen the drawn picture
// is kept in a backing image and the cursor is drawn over it, so moving the cursor never redraws
// the series.

#include <QCursor>
#include <QFrame>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

#include "graph/GraphScale.h"
#include "platform/OleDate.h"
#include "platform/widgets/PictureTarget.h"

class QMenu;
class QScrollBar;

namespace graph {

// Arguments of the key events, by reference: a host's handler may change them before the control
// acts on them. Shift holds 1 Shift, 2 Ctrl, 4 Alt.
struct KeyArgs {
    int KeyCode = 0;
    int Shift = 0;
};
// Arguments of the mouse events: Button 1 left, 2 right, 4 middle; X and Y in twips of the picture.
struct MouseArgs {
    int Button = 0;
    int Shift = 0;
    float X = 0;
    float Y = 0;
};

// What the cursor step placed, in twips of the picture: the line and the readout.
struct CursorView {
    float lineX = 0, lineTop = 0, lineBottom = 0;
    float readoutLeft = 0, readoutTop = 0, readoutWidth = 0, readoutHeight = 0;
    QString readout;  // lines joined by CR LF, as the label shows them
    bool placed = false;
};

class uclVokGraph : public QFrame {
    Q_OBJECT

public:
    static constexpr int kPoints = kPointSlots;  // X points and samples 0 .. 16360
    static constexpr int kMarks = kMarkSlots;    // marks and flags 0 .. 2048
    static constexpr int kFlagSeries = 1000;

    explicit uclVokGraph(QWidget* parent = nullptr);
    ~uclVokGraph() override;

    // ---- Series, points and marks
    // The first call after Clear fills slot 0, each further one appends the next slot: a series'
    // number is the order of its call, never a consequence of a name.
    long AddSample(const QString& Names, long Colors = 0, const QString& Formats = QString(),
                   float FullScale = 0);
    void Clear();
    int SampleDataCount() const { return int(series_.size()) - 1; }
    void setSampleDataCount(int) {}
    long MaxSamples() const { return kPoints - 1; }
    long MaxEvents() const { return kMarks - 1; }
    bool TestDisp() const { return false; }
    void setTestDisp(bool) {}

    QString ValueName(long Index) const;
    void setValueName(long Index, const QString& name);
    long ValueColor(long Index) const;
    void setValueColor(long Index, long color);
    QString FormatY(int SampleNum = 0) const;
    void setFormatY(const QString& format, int SampleNum = 0);
    bool SampleVisible(int SampleNum) const;
    void setSampleVisible(int SampleNum, bool visible);
    float MinY(int SampleNum = 0) const;
    void setMinY(float value, int SampleNum = 0);
    float MaxY(int SampleNum = 0) const;
    void setMaxY(float value, int SampleNum = 0);
    float FullScale(int SampleNum = 0) const;
    float PosYStp(int SampleNum = 0) const;
    void setPosYStp(float, int = 0) {}

    platform::OleDate valueX(int Index) const;
    void setValueX(int Index, platform::OleDate date);
    platform::OleDate DataX(int Number) const { return valueX(Number); }
    void setDataX(int Number, platform::OleDate date);
    // Whole seconds of X point Index from X point 0.
    std::int32_t Seconds(int Index) const;
    float valueY(int Index, int Number) const;
    void setValueY(int Index, int Number, float value);
    int SampleCount() const { return sampleCount_; }
    void setSampleCount(int count);

    platform::OleDate EventX(int GasNo, int Number) const;
    void setEventX(int GasNo, int Number, platform::OleDate date);
    QString EventFlag(int SampleNum, int Index) const;
    void setEventFlag(int SampleNum, int Index, const QString& flag);
    bool EventVisible(int SampleNum) const;
    void setEventVisible(int SampleNum, bool visible);
    int EventCount(int GasNo) const;
    void setEventCount(int GasNo, int count);

    // ---- Look
    QString TitleTop() const { return titleTop_; }
    void setTitleTop(const QString& title) { titleTop_ = title; }
    QString TitleBottom() const { return titleBottom_; }
    void setTitleBottom(const QString& title) { titleBottom_ = title; }
    QString FormatX() const { return formatX_; }
    void setFormatX(const QString& format) { formatX_ = format; }
    QString ScaleXFormat() const { return formatX_; }
    void setScaleXFormat(const QString& format) { formatX_ = format; }
    long ScaleColor() const { return scaleColor_; }
    void setScaleColor(long color) { scaleColor_ = color; }
    long BackColor() const;
    void setBackColor(long color);
    long CursorColor() const { return cursorColor_; }
    void setCursorColor(long color);
    bool CursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible);
    float DrawLineWidth() const { return drawLineWidth_; }
    void setDrawLineWidth(float width) { drawLineWidth_ = width; }
    float ScaleLineWidth() const { return scaleLineWidth_; }
    void setScaleLineWidth(float width) { scaleLineWidth_ = width; }
    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on) { autoRedraw_ = on; }
    // The control's frame: Appearance 0 flat, 1 sunken; BorderStyle 0 none, 1 single line.
    long Appearance() const { return appearance_; }
    void setAppearance(long appearance);
    long BorderStyle() const { return borderStyle_; }
    void setBorderStyle(long style);
    // Bold of the picture's font (the control's font otherwise follows QWidget::setFont).
    void setFontBold(bool bold);
    // 0 default, 11 busy, 99 the picture of MouseIcon.
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    QCursor MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QCursor& icon) { mouseIcon_ = icon; }
    void PopupMenu(QMenu* menu);

    // ---- Drawing
    // The drawing target; nullptr returns to the control's own picture at the next paint.
    platform::DrawTarget* DrawObj() const { return drawObj_; }
    void setDrawObj(platform::DrawTarget* target) { drawObj_ = target; }
    float SetDrawLeft() const { return setDrawLeft_; }
    void setSetDrawLeft(float v) { setDrawLeft_ = v; }
    float SetDrawTop() const { return setDrawTop_; }
    void setSetDrawTop(float v) { setDrawTop_ = v; }
    float SetDrawWidth() const { return setDrawWidth_; }
    void setSetDrawWidth(float v) { setDrawWidth_ = v; }
    float SetDrawHeight() const { return setDrawHeight_; }
    void setSetDrawHeight(float v) { setDrawHeight_ = v; }
    float MinX() const { return minX_; }
    void setMinX(float v) { minX_ = v; }
    float MaxX() const { return maxX_; }
    void setMaxX(float v) { maxX_ = v; }
    float PosXStp() const { return posXStp_; }
    void setPosXStp(float) {}
    float PlotLeft() const { return plotLeft_; }
    float PlotTop() const { return plotTop_; }
    float PlotWidth() const { return plotWidth_; }
    float PlotHeight() const { return plotHeight_; }
    float XScale() const { return xScale_; }
    float MarkRowY(int GasNo) const;
    float PointMarkRowY() const { return pointMarkRowY_; }

    void Refresh();
    // Zoom 1 and every range taken from the data again, then drawn: how every host ends a fill.
    void ShowWhole();
    void Cls();
    // The drawn picture, as saved to a bitmap file.
    QImage Picture();
    float CurrentX() const;
    float CurrentY() const;
    float TextWidth(const QString& text) const;
    float TextHeight(const QString& text) const;
    float xPos(float vals) const;
    float yPos(float vals, int SampleNum = 0) const;
    float xData(float vals) const;
    float yData(float vals, int SampleNum = 0) const;

    // ---- Cursor, zoom and pointing
    int Zoom() const { return zoom_; }
    void setZoom(int z);
    float CursorIndex() const { return cursorIndex_; }
    void setCursorIndex(float index) { cursorIndex_ = index; }
    float ReadoutOffset() const { return readoutOffset_; }
    const CursorView& cursorView() const { return cursor_; }
    bool cursorSolid() const { return cursorSolid_; }
    void SearchEvent(float valueX, long valueY, platform::OleDate& EvtDate, QString& EvtName) const;
    QScrollBar* scrollBar() const { return hslWidth_; }

    // The screen's twips per pixel (15 at 96 DPI): the pixel-sized distances of the drawing, and the
    // own picture's resolution. Tests pin it.
    void setTwipsPerPixel(double x, double y);
    double twipsPerPixelX() const { return tppX_; }
    double twipsPerPixelY() const { return tppY_; }
    // Stands another surface in for the own picture (tests record the screen drawing with it);
    // nullptr returns to the own picture.
    void setPictureTarget(platform::DrawTarget* picture);

signals:
    void Click();
    void DblClick();
    void KeyDown(graph::KeyArgs& args);
    void KeyPress(int& KeyAscii);
    void KeyUp(graph::KeyArgs& args);
    void MouseDown(graph::MouseArgs& args);
    void MouseMove(graph::MouseArgs& args);
    void MouseUp(graph::MouseArgs& args);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

public:
    // The key handler's rules after the KeyDown event (arrow keys move the cursor and the readout).
    void handleKey(int keyCode, int shift);
    // The mouse-down handler's rule: the cursor goes to the point under X.
    void placeCursorAt(float x);

private:
    // The date format of the time labels and of the readout, whatever a host set.
    static inline const QString kLabelFormat = QStringLiteral("mm/dd hh:nn:ss");

    struct EventMark {
        platform::OleDate date = 0;
        std::int32_t seconds = 0;
    };
    struct GraphSeries {
        QString ValueName;
        long ValueColor = 0;
        int LastIndex = 0;
        QString FormatY;
        float MinY = 0, MaxY = 0, FullScale = 0, PosYStp = 0, YScale = 0;
        bool SampleVisible = false;
        std::vector<float> Values = std::vector<float>(kPoints, 0.0f);
    };
    struct SeriesEvents {
        bool EventVisible = false;
        std::vector<EventMark> Marks = std::vector<EventMark>(kMarks);
        std::vector<QString> Flags = std::vector<QString>(kMarks);
        float MarkRowY = 0;
        int EventCount = 0;
    };

    bool isSeries(long index) const { return index >= 0 && index < SampleDataCount(); }
    // Slots 0 .. n (the spare one too); a subscript error outside them.
    const GraphSeries& slot(long index) const;
    GraphSeries& slot(long index);
    const SeriesEvents& marks(long index) const;
    SeriesEvents& marks(long index);
    platform::DrawTarget& picture() const { return *picGraph_; }
    platform::DrawTarget& target() const { return drawObj_ ? *drawObj_ : *picGraph_; }
    bool onPicture(const platform::DrawTarget& t) const { return &t == picGraph_; }
    int pointsInUse() const;

    void paint();
    void layout(platform::DrawTarget& t);
    // The value labels of a series' column: each value and its text.
    std::vector<std::pair<float, QString>> valueLabels(const GraphSeries& s) const;
    // A series name is drawn smaller from 4 characters on.
    static double nameWidth(platform::DrawTarget& t, const QString& name);
    double columnWidth(platform::DrawTarget& t, const GraphSeries& s) const;
    void sizePicture();
    void placeScrollBar();
    void drawScales(platform::DrawTarget& t);
    void drawSamples(platform::DrawTarget& t);
    void drawMarks(platform::DrawTarget& t);
    void drawMark(platform::DrawTarget& t, double x, double y, bool pointingUp, long color);
    void DrawCursor();
    int FindSampleIndex(float x) const;
    void scrolled(int value);
    void applyFrame();
    void takeWidgetFont();
    QSize pictureSize() const;
    MouseArgs mouseArgs(const QMouseEvent* event, int button) const;

    // Data
    // The X points: date and whole seconds from point 0.
    std::vector<platform::OleDate> dates_ = std::vector<platform::OleDate>(kPoints, 0.0);
    std::vector<std::int32_t> seconds_ = std::vector<std::int32_t>(kPoints, 0);
    std::vector<QString> pointFlags_ = std::vector<QString>(kMarks);
    std::vector<GraphSeries> series_;
    std::vector<SeriesEvents> events_;
    bool slotZeroFilled_ = false;  // an AddSample since the last Clear
    bool pointFlagsVisible_ = false;
    int sampleCount_ = 0;

    // Look and drawing settings
    platform::PictureTarget ownPicture_;
    platform::DrawTarget* picGraph_ = &ownPicture_;
    platform::DrawTarget* drawObj_ = nullptr;
    float setDrawLeft_ = 0, setDrawTop_ = 0, setDrawWidth_ = 1000, setDrawHeight_ = 1000;
    float drawLineWidth_ = 1, scaleLineWidth_ = 1;
    QString titleTop_, titleBottom_, formatX_;
    long scaleColor_ = 0;
    long cursorColor_ = 0x0000FF;
    bool cursorVisible_ = true;
    bool cursorSolid_ = false;
    bool autoRedraw_ = true;
    bool inRefresh_ = false;
    long appearance_ = 1, borderStyle_ = 1;
    int mousePointer_ = 0;
    QCursor mouseIcon_;
    double tppX_ = 15, tppY_ = 15;

    // Layout of the last paint
    float plotLeft_ = 0, plotTop_ = 0, plotWidth_ = 0, plotHeight_ = 0;
    float posXStp_ = 0, xScale_ = 0, minX_ = 0, maxX_ = 0, pointMarkRowY_ = 0;
    double areaLeft_ = 0, areaRight_ = 0;  // the drawing area on the target
    std::vector<double> columnEnds_;       // right end of each visible series' value column

    // Cursor and zoom
    int zoom_ = 1;
    float cursorIndex_ = 0, readoutOffset_ = 0;
    CursorView cursor_;
    QScrollBar* hslWidth_ = nullptr;
};

}  // namespace graph
