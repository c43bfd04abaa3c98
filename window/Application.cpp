#include "window/Application.h"

#include <cstdio>
#include <cstdlib>

int runMainWindow(std::unique_ptr<QWidget> window)
{
    window->show();
    const int code = QApplication::exec();
    window.reset();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // Seen with Qt 6.4.2's Wayland client: it can hang for good while the
    // application object is destroyed. When it stops its event threads, a
    // read that the main thread prepared for the default queue's thread is
    // neither read nor cancelled once that thread sees it is told to quit, so
    // the frame queue's thread waits in wl_display_read_events for that reader
    // forever, and the main thread waits for it (qtwayland's EventThread, in
    // src/client/qwaylanddisplay.cpp). Nothing is left to save once the
    // window is gone, so the process ends here instead. A build against a
    // later Qt runs the teardown in full; the Wayland test's repeated closes
    // show whether that Qt still needs this. Everywhere else the teardown
    // runs in full, which lets the sanitizers check it.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
#endif
    return code;
}
