#include "window/FrameExtents.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// The 32-bit items of a property; none when the window or the property is
// missing or has another type.
std::vector<std::uint32_t> property(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // An error is taken here rather than left for Qt to report: the window
    // that a window manager which has gone named may be gone too.
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_get_property_reply_t> reply { xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), &error) };
    std::free(error);
    if (!reply || reply->format != 32)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return { items, items + xcb_get_property_value_length(reply.get()) / 4 };
}

std::optional<QMargins> frameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name)
{
    const auto e = property(connection, window, name, XCB_ATOM_CARDINAL);
    if (e.size() != 4)
        return std::nullopt;
    // Left, right, top, bottom.
    return QMargins(
        static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]), static_cast<int>(e[3]));
}

// Watches the window manager set the window's frame extents: in answer to
// the request, or, for the window managers that never answer it for a
// window that is not mapped, when they frame the window; and again whenever
// they change them. The change notice comes through Qt's event queue, so the
// GUI thread goes on meanwhile.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    FrameWatch(QWidget& window, xcb_connection_t* connection, xcb_atom_t extents,
        std::function<void(const QMargins&)> place)
        : QObject(&window)
        , connection_(connection)
        , window_(static_cast<xcb_window_t>(window.winId()))
        , extents_(extents)
        , place_(std::move(place))
    {
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window != window_ || notify->atom != extents_ || notify->state != XCB_PROPERTY_NEW_VALUE)
            return false;
        const auto extents = frameExtents(connection_, window_, extents_);
        if (extents && extents != told_) {
            told_ = extents;
            place_(*extents);
        }
        return false;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_atom_t extents_;
    std::function<void(const QMargins&)> place_;
    std::optional<QMargins> told_;
};

} // namespace

void whenX11FrameKnown(QWidget& window, std::function<void(const QMargins&)> place)
{
    // The offscreen platform offers the X11 interface too, with no
    // connection behind it.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto client = static_cast<xcb_window_t>(window.winId());

    const char* const names[] = { "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
        "_NET_FRAME_EXTENTS" };
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        cookies[i]
            = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[std::size(names)] {};
    for (std::size_t i = 0; i < std::size(names); ++i)
        if (const Reply<xcb_intern_atom_reply_t> reply {
                xcb_intern_atom_reply(connection, cookies[i], nullptr) })
            atoms[i] = reply->atom;
    const auto [supportingCheck, supported, requestExtents, extents] = atoms;

    const Reply<xcb_query_tree_reply_t> tree { xcb_query_tree_reply(
        connection, xcb_query_tree(connection, client), nullptr) };
    if (!tree)
        return;
    const xcb_window_t root = tree->root;

    // A window manager that has gone leaves its properties on the root
    // window; only a live one names a child that names itself.
    const auto check = property(connection, root, supportingCheck, XCB_ATOM_WINDOW);
    if (check.size() != 1 || property(connection, check[0], supportingCheck, XCB_ATOM_WINDOW) != check)
        return;

    // Watching first, so that no answer comes before it is looked for.
    new FrameWatch(window, connection, extents, std::move(place));
    const auto offered = property(connection, root, supported, XCB_ATOM_ATOM);
    if (std::find(offered.begin(), offered.end(), requestExtents) != offered.end()) {
        xcb_client_message_event_t request {};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = client;
        request.type = requestExtents;
        xcb_send_event(connection, 0, root,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char*>(&request));
        xcb_flush(connection);
    }
}
