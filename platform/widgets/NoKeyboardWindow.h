#pragma once
// A window that never takes the keyboard, told so to the window manager as well.
//
// Qt's WindowDoesNotAcceptFocus sets the window's input hint false, but on X11 Qt still lists
// WM_TAKE_FOCUS among the window's protocols. A window manager then counts the window among those it
// may give the keyboard to: when a window above it closes, it offers the keyboard to this one, which
// ignores the offer, and no window has the keyboard at all. A window that takes no input lists no
// WM_TAKE_FOCUS, so the window manager passes it over and gives the keyboard to the window below.

class QWidget;

namespace platform {

// Call before each show of a top-level window made with Qt::WindowDoesNotAcceptFocus: creates its
// native window when needed and, on X11, leaves WM_TAKE_FOCUS out of its protocols. Elsewhere (the
// offscreen platform, another windowing system) nothing more is needed or done.
void keepWindowManagerFocusAway(QWidget& window);

}  // namespace platform
