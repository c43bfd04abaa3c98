// The frame an X11 window manager puts around a top-level window.
#pragma once

#include <QMargins>
#include <functional>

class QWidget;

// Hands place the frame that the window manager gives the window, in device
// pixels, once: at once when the window manager tells it before the window
// is mapped, which it must not be yet, or else when the window manager has
// framed it. Nothing happens when Qt is not on X11 or no window manager runs.
void whenX11FrameKnown(QWidget& window, std::function<void(const QMargins&)> place);
