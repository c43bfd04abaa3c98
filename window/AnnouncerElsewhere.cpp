#include "window/Announcer.h"

// AT-SPI, through Qt's bridge to it, speaks a notification as it is shown.
void Announcer::announceToPlatform(const QString&) { }
