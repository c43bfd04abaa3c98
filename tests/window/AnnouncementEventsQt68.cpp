#include "tests/window/Announced.h"

#include <QAccessible>

// A polite announcement from the window is its bare text. Any other is
// marked, so that a test comparing texts shows it: Orca 48 speaks an
// assertive one at once, and drops one from a child that comes quickly
// after another (window/AnnouncementEvent.cpp).
QString announcementEventText(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::Announcement)
        return {};
    const auto* announcement = static_cast<QAccessibleAnnouncementEvent*>(event);
    QString text = announcement->message();
    if (announcement->politeness() != QAccessible::AnnouncementPoliteness::Polite)
        text.prepend(QStringLiteral("(assertive) "));
    if (event->accessibleInterface()->role() != QAccessible::Window)
        text.prepend(QStringLiteral("(from a child) "));
    return text;
}
