// Says a text to screen readers without taking the focus.
//
// Screen readers leave a label unspoken when its text changes while it does
// not hold the focus, as the status bar never does, so the window says what
// it wrote elsewhere in words of their own. How depends on the Qt it is
// built against (window/CMakeLists.txt picks the file):
//
// - Qt 6.8 and later raise an announcement event, which screen readers speak
//   after what they were saying, without taking it for anything on the
//   screen (AnnouncementEvent.cpp).
// - Qt 6.4 has no such event: the text is shown as a notification of its
//   own, which Orca 43 speaks at once, cutting off what it was saying
//   (AnnouncementNotification.h). Qt 6.4 has no way to ask for less: the
//   window waits for a pause in the typing instead.
#pragma once

class QString;
class QWidget;

namespace Announcement {

// Says `text`, unless it is empty, for the window that `parent` is in.
void make(QWidget* parent, const QString& text);

} // namespace Announcement
