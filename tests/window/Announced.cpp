#include "tests/window/Announced.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

QStringList heard;
QAccessible::UpdateHandler passOn = nullptr;

QPlatformAccessibility* platform()
{
    return QGuiApplicationPrivate::platformIntegration()->accessibility();
}

void hear(QAccessibleEvent* event)
{
    if (const QString text = announcementEventText(event); !text.isEmpty())
        heard << text;
    else if (event->type() == QAccessible::ObjectShow
        && event->accessibleInterface()->role() == QAccessible::Notification)
        heard << event->accessibleInterface()->text(QAccessible::Name);
    // On to the window's filter and the platform, as if this were not here:
    // the filter passes events on by installing itself again.
    QAccessible::installUpdateHandler(passOn);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(hear);
}

} // namespace

// Qt before 6.8 hands events to an update handler only while the platform's
// accessibility is on; the Windows platform passes none to accessibility
// bridges, so a handler is the one way in everywhere.
Announced::Announced()
    : wasActive_(platform()->isActive())
    , previous_(QAccessible::installUpdateHandler(hear))
{
    heard.clear();
    passOn = previous_;
    platform()->setActive(true);
}

Announced::~Announced()
{
    QAccessible::installUpdateHandler(previous_);
    platform()->setActive(wasActive_);
}

QStringList Announced::texts() const
{
    return heard;
}
