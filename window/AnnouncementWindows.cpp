#include "window/AnnouncementNotification.h"

#include <QAccessible>

// Qt 6.4.2's bridge to UI Automation passes on no showing of a widget
// (QWindowsUiaAccessibility::notifyAccessibilityUpdate, in qtbase's
// src/plugins/platforms/windows/uiautomation/qwindowsuiaaccessibility.cpp),
// so Narrator and NVDA would hear nothing. A value change that carries a
// text is raised as a UI Automation notification instead
// (QWindowsUiaMainProvider::notifyValueChange, qwindowsuiamainprovider.cpp),
// which both speak from any element, and the showing itself reaches no
// screen reader there, so nothing is said twice. Qt 6.8's
// QAccessibleAnnouncementEvent replaces this.
void Notification::announceToPlatform(const QString& text)
{
    QAccessibleValueChangeEvent event(this, text);
    QAccessible::updateAccessibility(&event);
}
