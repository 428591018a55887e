// The main window's size: the one stored in the settings file (with the Data page's log boxes),
// restored at start and stored at the end; the first size on a new screen; and the layout of the
// controls at every size.

#include <QCheckBox>
#include <QRadioButton>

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
    const QSize frame = frameGeometry().size() - size();
    m_pendingOuter = frame.isEmpty() && !isVisible() ? outer : QSize();
    resize(outer - frame);
}

void frmMain::settleOuterSize() {
    if (!m_pendingOuter.isValid() || !isVisible()) return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isEmpty()) return;  // not framed yet (or never: no window manager)
    const QSize outer = m_pendingOuter;
    m_pendingOuter = QSize();
    if (isMaximized() || isFullScreen()) return;
    resize(outer - frame);
    platform::centreOnScreen(this);
}

void frmMain::Form_Resize() {
    if (m_pages[0] == nullptr) return;
    const double dpi = platform::screenDpi();
    frmMainLayout::MainLayout s;
    s.minimized = isMinimized();
    const platform::TwipsRect outer = platform::toTwips(frameGeometry(), dpi);
    s.outerWidth = outer.width;
    s.outerHeight = outer.height;
    s.clientWidth = platform::pixelsToTwips(width(), dpi);
    s.clientHeight = platform::pixelsToTwips(height(), dpi);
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
            s.grids[name].cols = g->cols();
            s.grids[name].hidden = g->hiddenCols();
            s.grids[name].needs = g->textWidthsTwips();
            s.grids[name].frame = platform::pixelsToTwips(2 * g->frameWidth(), platform::screenDpi());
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

    if (s.resized && !m_inResize) {
        // The window was below its minimum: enlarge it and lay it out again at the new size.
        m_inResize = true;
        resize(platform::twipsToPixels(s.clientWidth, dpi), platform::twipsToPixels(s.clientHeight, dpi));
        m_inResize = false;
    }
}
