#include "window/AnnouncementNotification.h"

// AT-SPI, through Qt's bridge to it, speaks a notification as it is shown.
void Notification::announceToPlatform(const QString&) { }
