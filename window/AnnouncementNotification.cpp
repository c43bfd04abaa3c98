#include "window/Announcement.h"

#include <QTimer>

namespace {

// Long enough for a screen reader that has fallen far behind to read the
// announcement's name when it gets to its showing.
constexpr int KeptMs = 60'000;

} // namespace

Announcement::Announcement(QWidget* parent, const QString& text)
    : QWidget(parent)
{
    setFixedSize(0, 0);
    setAccessibleName(text);
}

void Announcement::make(QWidget* parent, const QString& text)
{
    if (text.isEmpty())
        return;
    auto* announcement = new Announcement(parent, text);
    announcement->show();
    announcement->announceToPlatform(text);
    QTimer::singleShot(KeptMs, announcement, &QObject::deleteLater);
}
