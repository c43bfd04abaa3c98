#include "window/FrameExtents.h"

// Off X11 the window system frames the window itself, and Qt knows the frame
// before the window is shown.
void whenX11FrameKnown(QWidget&, std::function<void(const QMargins&)>) { }
