// Qt 6.4's way to announce (see Announcement.h): each announcement is a
// widget of its own, presented as a notification with the text as its name,
// shown once and removed a while later. It has no size, so nothing is seen.
// A new object each time, rather than one shown again: a screen reader that
// has fallen behind takes a second showing of the same object for a repeat
// of the first and drops it (Orca 43 does, in its filter for duplicate
// events), so the user would not hear the newer text. AT-SPI, through Qt's
// bridge to it, speaks a notification as it is shown.
#pragma once

#include <QWidget>

class Notification : public QWidget {
public:
    Notification(QWidget* parent, const QString& text);
};
