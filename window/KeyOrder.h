// Keeps shortcuts in turn with the keys typed before them while a screen
// reader listens.
//
// While a screen reader listens for keys on Linux, Qt's AT-SPI bridge holds
// every key press and release back, and posts a copy once the screen reader
// has answered or 100 ms have passed (QSpiApplicationAdaptor::eventFilter in
// qtbase's src/gui/accessible/linux/qspiapplicationadaptor.cpp). A shortcut
// does not wait for that: it is matched before the key event is sent
// (QGuiApplicationPrivate::processKeyEvent), so it overtakes the keys still
// held. Alt+F opens the File menu before the copy of its own Alt press
// comes, which then reaches the open menu, and QMenu::keyPressEvent closes a
// menu on Alt wherever the style asks for Alt key navigation, as Fusion
// does: the user hears the menu open and close, or only "left alt". Digits
// typed just before the chord reach the menu instead of the field, and a Tab
// just before it moves nothing. Measured with Qt 6.4.2 and Orca 43, and with
// Qt 6.8.2 and Orca 48.
//
// Each press is first offered to the shortcuts by a ShortcutOverride, which
// the bridge does not hold back, and a press whose ShortcutOverride is
// accepted is sent as a key event instead. So while presses announced
// earlier have not come through, the ShortcutOverride of the next is
// accepted here: the bridge holds that press in turn behind the others, and
// when its copy comes QApplication offers it to the shortcuts again, as it
// does every key press that is posted. A press already offered when it was
// typed is not offered twice. Modifiers are offered at once: QMenuBar tells
// Alt pressed alone by the ShortcutOverride of the Alt press and the key
// events that come straight from the window system, which its own event
// filter sees ahead of the bridge's, and it must see both in the same turn.
// A key event that comes straight from the window system means that nothing
// is held back; where keys come in order nothing waits.
#pragma once

#include <QObject>
#include <deque>

class QKeyEvent;

// Watches the whole application once installed on it as an event filter.
class KeyOrder : public QObject {
public:
    explicit KeyOrder(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sees the key events that reach a window past the application's event
    // filters, the bridge among them.
    class Arrivals : public QObject {
    public:
        explicit Arrivals(KeyOrder& order);

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        KeyOrder& order_;
    };

    struct Press {
        int key;
        // Offered to the shortcuts when the window system announced it.
        bool offered;
    };

    void arrived(const QKeyEvent& event);

    Arrivals arrivals_;
    // Presses that the window system announced and that have not come
    // through yet, oldest first.
    std::deque<Press> held_;
    // A posted press has just reached its window and is on its way to a
    // widget.
    bool copyArrived_ = false;
    bool copyOffered_ = false;
};
