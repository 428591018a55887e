// The main window's size: the one stored in the settings file (with the Data page's log boxes),
// restored at start and stored at the end; the first size on a new screen; and the layout of the
// controls at every size.

#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>

#include <map>

#include "app/frmMain.h"
#include "app/frmMainCaptions.h"
#include "app/frmMainLayout.h"
#include "core/modMain.h"
#include "core/modMainSettings.h"
#include "navigator/DataPage.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/TwipsPlace.h"
#include "platform/widgets/WindowFit.h"
#include "settings/SetPage.h"
#include "view/DataViewPage.h"

void frmMain::applyWindowSettings() {
    for (int i = 0; i < 3; ++i) m_data->chkLog[size_t(i)]->setChecked(modMain::ChkLogValue[size_t(i)] != 0);
    if (modMain::MainWindowWidth <= 0 || modMain::MainWindowHeight <= 0) return;
    // A window stored minimised starts in its normal state: the program must be seen to start.
    if (modMain::MainWindowState == 2)
        setWindowState(Qt::WindowMaximized);
    else
        setWindowState(Qt::WindowNoState);
    const double dpi = platform::screenDpi();
    setOuterSize(QSize(platform::twipsToPixels(modMain::MainWindowWidth, dpi),
                       platform::twipsToPixels(modMain::MainWindowHeight, dpi)));
}

void frmMain::storeWindowSettings() {
    for (int i = 0; i < 3; ++i)
        modMain::ChkLogValue[size_t(i)] = m_data->chkLog[size_t(i)]->isChecked() ? 1 : 0;
    modMain::MainWindowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    const platform::TwipsRect outer = platform::toTwips(frameGeometry(), platform::screenDpi());
    modMain::MainWindowWidth = float(outer.width);
    modMain::MainWindowHeight = float(outer.height);
}

void frmMain::sizeForScreen() {
    const platform::TwipsRect screen = platform::screenTwips();
    const platform::TwipsRect outer = frmMainLayout::StartSize(screen.width, screen.height);
    const double dpi = platform::screenDpi();
    setOuterSize(
        QSize(platform::twipsToPixels(outer.width, dpi), platform::twipsToPixels(outer.height, dpi)));
}

// The size stored is the frame's, so the size restored is the frame's too. Before the window is
// shown it has no frame: the window manager adds one when it maps the window, so the client size
// is given now and corrected once the frame is known; otherwise the window would grow by its
// frame on every start.
void frmMain::setOuterSize(QSize outer) {
    const QSize frame = frameThickness();
    m_pendingOuter = frame.isEmpty() && !isVisible() ? outer : QSize();
    resize(outer - frame);
}

void frmMain::settleOuterSize() {
    if (!m_pendingOuter.isValid() || !isVisible()) return;
    if (frameThickness().isEmpty()) return;  // not framed yet (or never: no window manager)
    const QSize outer = m_pendingOuter;
    m_pendingOuter = QSize();
    if (isMaximized() || isFullScreen()) return;
    fitOnScreen(outer);
}

QSize frmMain::frameThickness() const {
    return frameGeometry().size() - size();
}

QSize frmMain::minimumOuterSize() const {
    const double dpi = platform::screenDpi();
    return QSize(platform::twipsToPixels(frmMainLayout::kMinOuterWidth, dpi),
                 platform::twipsToPixels(frmMainLayout::kMinOuterHeight, dpi));
}

// A size saved on a larger screen (or a scale that makes the screen smaller) would put the title
// bar or an edge off this one: the window keeps what the area has room for, no less than its
// minimum where the area holds that, and lies wholly on the area.
void frmMain::fitOnScreen(QSize outer) {
    const QRect area = platform::screenArea();
    const QSize frame = frameThickness();
    // Unframed and not shown, the size is finished again once the frame is known.
    if (frame.isEmpty() && !isVisible()) m_pendingOuter = outer;
    // Set only when it changes: a shown window hands every new bound to the window system.
    const QSize least = minimumOuterSize().boundedTo(area.size()) - frame;
    if (minimumSize() != least) setMinimumSize(least);
    platform::placeOnArea(*this, platform::centredOn(area.center(), outer), frame, minimumOuterSize(),
                          platform::Sizing::Resize);
}

void frmMain::Form_Resize() {
    if (m_pages[0] == nullptr) return;
    const double dpi = platform::screenDpi();
    frmMainLayout::MainLayout s;
    s.minimized = isMinimized();
    // The canvas has the client area, or the window's minimum where the client area is smaller:
    // there it scrolls. The layout sees the window as the canvas with the window's frame.
    const QSize frame = frameThickness();
    m_scroll->setGeometry(rect());
    const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    m_canvas->resize(platform::scrolledSize(size(), minimumOuterSize() - frame, bar));
    s.outerWidth = platform::pixelsToTwips(m_canvas->width() + frame.width(), dpi);
    s.outerHeight = platform::pixelsToTwips(m_canvas->height() + frame.height(), dpi);
    s.clientWidth = platform::pixelsToTwips(m_canvas->width(), dpi);
    s.clientHeight = platform::pixelsToTwips(m_canvas->height(), dpi);
    s.language = frmMainCaptions::LanguageCode();
    s.optBrowse0 = m_view->optBrowse[0]->isChecked();
    s.optBrowse1 = m_view->optBrowse[1]->isChecked();

    std::map<QString, QWidget*> widgets;
    for (const QString& name : frmMainLayout::LayoutControlNames()) {
        QWidget* w = control(name);
        if (!w) continue;
        widgets[name] = w;
        const platform::TwipsRect r = platform::twipsGeometry(w);
        s.controls[name] = {r.left, r.top, r.width, r.height, !w->isHidden()};
    }
    std::map<QString, platform::FlexGrid*> grids;
    for (const QString& name : frmMainLayout::LayoutGridNames())
        if (auto* g = findChild<platform::FlexGrid*>(name)) {
            grids[name] = g;
            frmMainLayout::Grid& grid = s.grids[name];
            grid.cols = g->cols();
            grid.hidden = g->hiddenCols();
            // Every row's text counts, so no row far down is cut; a grid out of sight is measured
            // when its page shows.
            if (g->isVisibleTo(this)) grid.needs = g->textWidthsTwips(g->rows());
            for (int col = 0; col < grid.cols; ++col) grid.current.push_back(g->colWidthTwips(col));
            // A vertical scroll bar takes its width of the room the columns share.
            int taken = 2 * g->frameWidth();
            if (g->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                g->allRowsHeightTwips() > platform::twipsGeometry(g).height)
                taken += g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
            grid.frame = platform::pixelsToTwips(taken, dpi);
        }

    frmMainLayout::LayoutMainWindow(s);
    if (s.minimized) return;

    for (const auto& [name, w] : widgets) {
        const frmMainLayout::Control& c = s.controls[name];
        platform::setTwipsGeometry(w, c.rect());
        if (w->isHidden() == c.visible) w->setVisible(c.visible);
    }
    for (const auto& [name, g] : grids)
        for (const auto& [col, width] : s.grids[name].widths) g->setColWidthTwips(col, width);
    if (s.repaintOption) m_set->vfgOption->viewport()->update();
    fitCaptionsToTheirRoom();
}
