#include "window/Announcer.h"

Announcer::Announcer(QWidget* parent)
    : QWidget(parent)
{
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
    announceToPlatform(text);
}
