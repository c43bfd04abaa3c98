#include "window/KeyOrder.h"

#include <QKeyEvent>

namespace {

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr
        || key == Qt::Key_Meta;
}

} // namespace

KeyOrder::KeyOrder(QObject* parent)
    : QObject(parent)
    , arrivals_(*this)
{
}

bool KeyOrder::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (event->spontaneous() && watched->isWindowType()) {
            // The window system's, which comes to the window before its
            // widgets.
            watched->installEventFilter(&arrivals_);
            copyArrived_ = false;
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool offered = held_.empty() || isModifier(key);
            held_.push_back({ key, offered });
            if (!offered) {
                event->accept();
                return true;
            }
        } else if (copyArrived_ && watched->isWidgetType()) {
            // Qt's own for a posted press. Accepted, it keeps the press from
            // the shortcuts and from the widgets' second look.
            copyArrived_ = false;
            if (copyOffered_) {
                event->accept();
                return true;
            }
        }
        break;
    case QEvent::KeyPress:
        if (watched->isWidgetType())
            copyArrived_ = false;
        break;
    default:
        break;
    }
    return false;
}

void KeyOrder::arrived(const QKeyEvent& event)
{
    copyArrived_ = false;
    if (event.spontaneous()) {
        held_.clear();
        return;
    }
    if (event.type() != QEvent::KeyPress)
        return;
    // A press that a shortcut took, or that the screen reader kept for
    // itself, never comes.
    while (!held_.empty()) {
        const Press press = held_.front();
        held_.pop_front();
        if (press.key == event.key()) {
            copyArrived_ = true;
            copyOffered_ = press.offered;
            return;
        }
    }
}

KeyOrder::Arrivals::Arrivals(KeyOrder& order)
    : order_(order)
{
}

bool KeyOrder::Arrivals::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        order_.arrived(*static_cast<QKeyEvent*>(event));
    return false;
}
