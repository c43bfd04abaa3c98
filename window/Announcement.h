// Says a text to screen readers without taking the focus.
//
// Screen readers leave a label unspoken when its text changes while it does
// not hold the focus, as the status bar never does; they do speak a
// notification whenever one appears. So each announcement is a widget of its
// own, presented as a notification (window/Accessible) with the text as its
// name, shown once and removed a while later. It has no size, so nothing is
// seen. A new object each time, rather than one shown again: a screen reader
// that has fallen behind takes a second showing of the same object for a
// repeat of the first and drops it (Orca 43 does, in its filter for
// duplicate events), so the user would not hear the newer text.
//
// Qt 6.4's bridge to UI Automation on Windows drops the showing of a widget,
// so there the announcement also goes out as UI Automation's own
// notification (AnnouncementWindows.cpp); elsewhere the showing is all
// (AnnouncementElsewhere.cpp).
//
// Orca 43 speaks a notification at once, cutting off what it was saying, and
// Qt 6.4 has no way to ask for less: the caller waits for a pause instead.
// Qt 6.8's QAccessibleAnnouncementEvent, with a politeness, replaces all this.
#pragma once

#include <QWidget>

class Announcement : public QWidget {
    Q_OBJECT

public:
    // Says `text`, unless it is empty, from a new child of `parent`.
    static void make(QWidget* parent, const QString& text);

private:
    Announcement(QWidget* parent, const QString& text);

    // What the platform's bridge to screen readers needs beyond the showing.
    void announceToPlatform(const QString& text);
};
