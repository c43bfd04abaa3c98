// The frame an X11 window manager puts around a top-level window.
#pragma once

#include <QMargins>
#include <functional>

class QWidget;

// Hands place the frame that the window manager gives the window, in device
// pixels, when the window manager tells it: in answer to a
// request sent now, which openbox, xfwm4 and metacity answer before the window maps, or else once it has
// framed the window, as fluxbox does; and again each time the window manager changes it, as fluxbox 1.3.7
// does at once (a bottom border of 4 pixels, then of 1). Returns at once. The window must not be mapped yet,
// as a window manager tells the frame of a window it has framed only once. Nothing happens when Qt is not on
// X11 or no window manager runs.
//
// Qt learns an X11 window's frame itself only once the window manager has
// framed it, and then only when the window is next moved or resized: it
// never asks for the frame before the window maps, and it keeps the frame it
// read until it thinks it changed (QXcbWindow::frameMargins, in qtbase's
// src/plugins/platforms/xcb/qxcbwindow.cpp, seen with Qt 6.4.2). On a Qt
// that knows the frame before the window is shown, the window is already
// where this places it.
void whenX11FrameKnown(QWidget& window, std::function<void(const QMargins&)> place);
