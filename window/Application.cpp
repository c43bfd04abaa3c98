#include "window/Application.h"

#include <cstdio>
#include <cstdlib>

int runMainWindow(std::unique_ptr<QWidget> window)
{
    window->show();
    const int code = QApplication::exec();
    window.reset();
    // Seen with Qt 6.4.2 and 6.8.2's Wayland client (qtwayland's
    // EventThread, in src/client/qwaylanddisplay.cpp): it can hang for good
    // while the application object is destroyed. When it stops its event
    // threads, a read that the main thread prepared for the default queue is
    // neither read nor cancelled, so an event thread waits in
    // wl_display_read_events for that reader forever, and the main thread
    // waits for that thread in ~QWaylandDisplay (gdb on a hung process). Nothing is left to save once
    // the window is gone, so the process ends here instead. Everywhere else
    // the teardown runs in full, which lets the sanitizers check it.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
    return code;
}
