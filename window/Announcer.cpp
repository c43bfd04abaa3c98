#include "window/Announcer.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface* accessibleAnnouncer(const QString&, QObject* object)
{
    auto* announcer = dynamic_cast<Announcer*>(object);
    return announcer != nullptr ? new QAccessibleWidget(announcer, QAccessible::Notification) : nullptr;
}

} // namespace

Announcer::Announcer(QWidget* parent)
    : QWidget(parent)
{
    static const bool installed = (QAccessible::installFactory(accessibleAnnouncer), true);
    Q_UNUSED(installed);
    setFixedSize(0, 0);
    hide();
}

void Announcer::announce(const QString& text)
{
    if (text.isEmpty())
        return;
    setAccessibleName(text);
    hide();
    show();
}
