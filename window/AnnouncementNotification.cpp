#include "window/AnnouncementNotification.h"

#include <QAccessibleWidget>
#include <QTimer>

#include "window/Announcement.h"

namespace {

// Long enough for a screen reader that has fallen far behind to read the
// announcement's name when it gets to its showing.
constexpr int KeptMs = 60'000;

// A notification is the one thing Orca 43 speaks without the focus on it.
QAccessibleInterface* accessibleNotification(const QString& /*className*/, QObject* object)
{
    if (auto* notification = dynamic_cast<Notification*>(object))
        return new QAccessibleWidget(notification, QAccessible::Notification);
    return nullptr;
}

} // namespace

Notification::Notification(QWidget* parent, const QString& text)
    : QWidget(parent)
{
    setFixedSize(0, 0);
    setAccessibleName(text);
}

void Announcement::make(QWidget* parent, const QString& text)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleNotification);
        return true;
    }();
    Q_UNUSED(installed);
    if (text.isEmpty())
        return;
    auto* notification = new Notification(parent, text);
    notification->show();
    QTimer::singleShot(KeptMs, notification, &QObject::deleteLater);
}
