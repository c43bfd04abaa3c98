#include "window/Application.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Qt's wording when no platform plugin could be started, as of Qt 6.4.2
// (QGuiApplicationPrivate::createPlatformIntegration, in qtbase's
// src/gui/kernel/qguiapplication.cpp); it ends with the advice to reinstall,
// which does not help when the display is missing. Should a later Qt word it
// otherwise, its own message shows again and the no-display test fails.
constexpr QLatin1StringView noPlatform(
    "This application failed to start because no Qt platform plugin could be initialized");

bool canOpenX11()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool open = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return open;
}

// Where libwayland would look: WAYLAND_DISPLAY is a socket path, or a name in
// XDG_RUNTIME_DIR.
bool canOpenWayland()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    std::string path = name;
    if (name[0] != '/') {
        const char* dir = std::getenv("XDG_RUNTIME_DIR");
        if (dir == nullptr || *dir == '\0')
            return false;
        path = std::string(dir) + '/' + name;
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool open = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return open;
}

// While the application object is being created, stderr goes to a memory
// file: what Qt and the platform libraries print while failing to reach a
// display (libwayland writes straight to stderr) must not precede the one line
// that explains it. Otherwise it is passed on as it would have been shown.
struct HeldStderr {
    int real = -1;
    int held = -1;

    void hold()
    {
        std::fflush(stderr);
        held = memfd_create("stderr", MFD_CLOEXEC);
        real = held < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (real < 0 || dup2(held, STDERR_FILENO) < 0)
            release(false);
    }

    void release(bool replay)
    {
        std::fflush(stderr);
        if (real >= 0) {
            dup2(real, STDERR_FILENO);
            close(real);
        }
        if (held >= 0 && replay && lseek(held, 0, SEEK_SET) == 0) {
            char buffer[4096];
            ssize_t count;
            while ((count = read(held, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR)) {
                for (ssize_t done = 0; done < count;) {
                    const ssize_t written
                        = write(STDERR_FILENO, buffer + done, static_cast<std::size_t>(count - done));
                    if (written > 0)
                        done += written;
                    else if (written == 0 || errno != EINTR)
                        break;
                }
            }
        }
        if (held >= 0)
            close(held);
        real = held = -1;
    }
};

HeldStderr heldStderr;
QtMessageHandler qtHandler = nullptr;

void whileOpening(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        if (message.startsWith(noPlatform) && !canOpenX11() && !canOpenWayland()) {
            heldStderr.release(false);
            std::fputs("orvelin-rating-calc: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY "
                       "names a running X or Wayland server\n",
                stderr);
            std::fflush(stderr);
            _exit(1);
        }
        // Any other fatal error is Qt's to report, after what led up to it.
        heldStderr.release(true);
    }
    qtHandler(type, context, message);
}

} // namespace

std::unique_ptr<QApplication> openApplication(int& argc, char** argv)
{
    heldStderr.hold();
    qtHandler = qInstallMessageHandler(whileOpening);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(qtHandler);
    heldStderr.release(true);
    return app;
}
