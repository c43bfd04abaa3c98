// Says a text to screen readers without taking the focus.
//
// Screen readers leave a label unspoken when its text changes while it does
// not hold the focus, as the status bar never does; they do speak a
// notification whenever one appears. So this widget has the accessible role
// Notification, takes the text as its name, and is shown afresh for every
// announcement, also of the same text. It has no size, so nothing is seen.
#pragma once

#include <QWidget>

class Announcer : public QWidget {
public:
    explicit Announcer(QWidget* parent);

    void announce(const QString& text);
};
