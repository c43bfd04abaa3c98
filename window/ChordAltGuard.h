// Keeps a menu opened by an Alt chord open when the chord's own Alt press
// reaches it late.
//
// While a screen reader listens for keys on Linux, Qt's AT-SPI bridge holds
// every key press and release back, and posts a copy once the screen reader
// has answered or 100 ms have passed (QSpiApplicationAdaptor::eventFilter in
// qtbase's src/gui/accessible/linux/qspiapplicationadaptor.cpp). A shortcut
// does not wait for that: it is matched before the key event is sent
// (QGuiApplicationPrivate::processKeyEvent), so Alt+F can open the File menu
// before the copy of its Alt press comes. The copy then reaches the open
// menu, and QMenu::keyPressEvent closes a menu on Alt wherever the style asks
// for Alt key navigation, as Fusion does: the user hears the menu open and
// close, or only "left alt". Measured with Qt 6.4.2 and Orca 43, and with
// Qt 6.8.2 and Orca 48: the copy came after the menu showed in some of the
// chords on either, and closed it each time.
//
// Each press is announced by its ShortcutOverride, which the bridge does not
// hold back, so an Alt press is known to be on its way until it reaches a
// widget. A popup that shows meanwhile was opened after Alt went down, and
// that press is dropped when it reaches the popup: in order it would have
// gone to the control under the popup, which ignores Alt. An Alt pressed in
// an open popup still reaches it. Where keys come in order no popup opens
// between an Alt press's ShortcutOverride and its delivery, and nothing is
// dropped.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Watches the whole application once installed on it as an event filter.
class ChordAltGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool altOnItsWay_ = false;
    QPointer<QWidget> openedSince_;
};
