#include "tests/window/Announced.h"

// Qt before 6.8 has no announcement event.
QString announcementEventText(QAccessibleEvent*)
{
    return {};
}
