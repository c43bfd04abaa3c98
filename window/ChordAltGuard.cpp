#include "window/ChordAltGuard.h"

#include <QKeyEvent>
#include <QWidget>

bool ChordAltGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // From the window system. Qt sends another before the press itself
        // when it is posted, as the bridge's copy is.
        if (event->spontaneous() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
            altOnItsWay_ = true;
            openedSince_ = nullptr;
        }
        break;
    case QEvent::Show:
        if (altOnItsWay_ && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
            openedSince_ = static_cast<QWidget*>(watched);
        break;
    case QEvent::KeyPress:
        // Only its delivery to a widget counts: the window may be shown the
        // press before the bridge holds it back.
        if (altOnItsWay_ && watched->isWidgetType() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
            altOnItsWay_ = false;
            return openedSince_ && static_cast<QWidget*>(watched)->window() == openedSince_;
        }
        break;
    default:
        break;
    }
    return false;
}
