// What screen readers are told to say by themselves while an Announced lives:
// the name of each notification shown and the text of each announcement
// event, in the order they come. While it lives the platform's accessibility
// is switched on, as a screen reader asking for the window switches it on,
// and the events are heard on their way to the platform, after the window's
// own filter (window/Accessible.cpp), on every platform and Qt version.
#pragma once

#include <QAccessible>
#include <QStringList>

class Announced {
public:
    Announced();
    ~Announced();
    Announced(const Announced&) = delete;
    Announced& operator=(const Announced&) = delete;

    QStringList texts() const;

private:
    bool wasActive_;
    QAccessible::UpdateHandler previous_;
};

// The text an announcement event asks screen readers to say, by the means of
// the Qt the tests are built against (tests/window/window_tests.cmake picks
// the file); empty for any other event.
QString announcementEventText(QAccessibleEvent* event);
