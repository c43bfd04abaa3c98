// Says a text to screen readers without taking the focus.
//
// Screen readers leave a label unspoken when its text changes while it does
// not hold the focus, as the status bar never does; they do speak a
// notification whenever one appears. So this widget is presented as a
// notification (window/Accessible), takes the text as its name, and is shown
// afresh for every announcement, also of the same text. It has no size, so
// nothing is seen.
//
// Qt 6.4's bridge to UI Automation on Windows drops the showing of a widget,
// so there the announcement also goes out as UI Automation's own
// notification (AnnouncerWindows.cpp); elsewhere the showing is all
// (AnnouncerElsewhere.cpp).
//
// Orca 43 speaks a notification at once, cutting off what it was saying, and
// Qt 6.4 has no way to ask for less: the caller waits for a pause instead.
// Qt 6.8's QAccessibleAnnouncementEvent, with a politeness, replaces all this.
#pragma once

#include <QWidget>

class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    void announce(const QString& text);

private:
    // What the platform's bridge to screen readers needs beyond the showing.
    void announceToPlatform(const QString& text);
};
