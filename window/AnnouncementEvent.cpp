#include "window/Announcement.h"

#include <QAccessible>
#include <QWidget>

// Raised on the window, not on `parent`: Orca 48.1 drops an event from an
// unfocused child that comes within 0.1 s of another of its kind from the
// same program (EventManager._ignore, in its event_manager.py), so the second
// of two quick announcements would go unheard. It keeps every event from a
// window, as it does from the focus, which moves. Polite: said after what
// the screen reader is saying, the field the focus reached included.
void Announcement::make(QWidget* parent, const QString& text)
{
    if (text.isEmpty())
        return;
    QAccessibleAnnouncementEvent event(parent->window(), text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
}
