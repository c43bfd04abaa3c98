// What screen readers are told to say by themselves while an Announced lives:
// the name of each notification shown and the text of each announcement
// event, in the order they come, as a platform's bridge to screen readers
// gets them from Qt. The events come through a bridge of the tests' own,
// which Qt loads as it loads the platforms' and hands every event the window
// lets through, also on the offscreen platform, where no screen reader is
// active and Qt calls no update handler.
#pragma once

#include <QStringList>

class QAccessibleEvent;

class Announced {
public:
    Announced();
    ~Announced();
    Announced(const Announced&) = delete;
    Announced& operator=(const Announced&) = delete;

    QStringList texts() const;
};

// The text an announcement event asks screen readers to say, by the means of
// the Qt the tests are built against (tests/window/CMakeLists.txt picks the
// file); empty for any other event.
QString announcementEventText(QAccessibleEvent* event);
