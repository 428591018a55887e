/*
 * On X11, replaces the window's WM_PROTOCOLS list with the close request and the ping; on other
 * platforms it returns without touching the window.
 */
#include "platform/widgets/NoKeyboardWindow.h"

#include <QGuiApplication>
#include <QWidget>

#if ZD_HAVE_XCB && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#endif

namespace platform {

#if ZD_HAVE_XCB && QT_CONFIG(xcb)
namespace {

// Waits for the server's reply, which the caller must free. XCB_ATOM_NONE stands for a failed
// request.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

}  // namespace
#endif

void keepWindowManagerFocusAway(QWidget& window) {
#if ZD_HAVE_XCB && QT_CONFIG(xcb)
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    // winId() creates the native window if there is none yet, so the property has a window to sit
    // on.
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const std::array<xcb_atom_t, 2> kept{atom(c, "WM_DELETE_WINDOW"), atom(c, "_NET_WM_PING")};
    if (protocols == XCB_ATOM_NONE) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, protocols, XCB_ATOM_ATOM, 32, uint32_t(kept.size()),
                        kept.data());
    // xcb buffers requests; without the flush the change could still be unsent when the window is
    // shown.
    xcb_flush(c);
#else
    Q_UNUSED(window);
#endif
}

}  // namespace platform
