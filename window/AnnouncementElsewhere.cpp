#include "window/Announcement.h"

// AT-SPI, through Qt's bridge to it, speaks a notification as it is shown.
void Announcement::announceToPlatform(const QString&) { }
