// Alt+F, and the keys typed just before it, while a screen reader listens
// for keys: a stand-in for Qt's AT-SPI bridge holds back the key presses and
// releases that come from the window system, and posts copies of them later,
// as the bridge does until the screen reader answers. The keys take the
// window system's path, where shortcuts are matched before any key event is
// sent.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tests/window/RunHeadless.h"
#include "window/Unit1.h"

namespace {

class HeldKeys : public QObject {
public:
    HeldKeys() { qApp->installEventFilter(this); }

    // Copies of the first count keys held, in the order they came.
    void post(std::size_t count = SIZE_MAX)
    {
        count = std::min(count, held_.size());
        for (std::size_t i = 0; i < count; ++i)
            if (held_[i].first)
                QCoreApplication::postEvent(held_[i].first, held_[i].second.release());
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
        QCoreApplication::processEvents();
    }

    // As when the screen reader keeps the first key held for itself.
    void dropFirst() { held_.erase(held_.begin()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            || !event->spontaneous())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        held_.emplace_back(watched,
            std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                key->count()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held_;
};

// Keys from the keyboard, which the window system gives the window that has
// the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QTest::simulateEvent(QGuiApplication::focusWindow(), true, key, modifiers, text, false);
}

void release(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QTest::simulateEvent(QGuiApplication::focusWindow(), false, key, modifiers, text, false);
}

void click(Qt::Key key, const QString& text = {})
{
    press(key, Qt::NoModifier, text);
    release(key, Qt::NoModifier, text);
}

// Alt and F pressed together, then let go; after each key the bridge posts
// as many copies as posts says, a digit for each key.
void pressAltF(HeldKeys* bridge = nullptr, const QString& posts = "0000")
{
    const std::function<void()> keys[] = {
        [] { press(Qt::Key_Alt); },
        [] { press(Qt::Key_F, Qt::AltModifier, "f"); },
        [] { release(Qt::Key_F, Qt::AltModifier, "f"); },
        [] { release(Qt::Key_Alt, Qt::AltModifier); },
    };
    for (int i = 0; i < 4; ++i) {
        keys[i]();
        if (bridge)
            bridge->post(posts[i].digitValue());
    }
}

} // namespace

class KeyOrderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void altF_data();
    void altF();
    void keysBeforeAltF_data();
    void keysBeforeAltF();
    void againAfterEscape();
    void keptKeyThenNoneHeld();

private:
    QWidget* control(const char* name) const { return form_->findChild<QWidget*>(name); }
    // Whether the File menu is open on its first item.
    static bool menuOpen();
    // Alt in the open menu closes it, and the focus is back in the field.
    void altCloses(HeldKeys* bridge, const char* field);

    std::unique_ptr<TForm1> form_;
};

void KeyOrderTest::init()
{
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // Tab from Calculate to Days.
    for (int i = 0; i < 4; ++i)
        click(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control("Edit4"));
}

void KeyOrderTest::cleanup()
{
    form_.reset();
}

bool KeyOrderTest::menuOpen()
{
    QTest::qWait(50);
    const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->objectName() == "File1"
        && menu->activeAction() == menu->findChild<QAction*>("Exit1");
}

void KeyOrderTest::altCloses(HeldKeys* bridge, const char* field)
{
    press(Qt::Key_Alt);
    if (bridge)
        bridge->post();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    release(Qt::Key_Alt, Qt::AltModifier);
    if (bridge)
        bridge->post();
    QTRY_COMPARE(QApplication::focusWidget(), control(field));
}

void KeyOrderTest::altF_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("posts");
    QTest::newRow("in order") << false << "";
    QTest::newRow("held, the Alt copy before the F press") << true << "1000";
    QTest::newRow("held, the Alt copy before the F release") << true << "0100";
    QTest::newRow("held, the Alt copy between the releases") << true << "0010";
    QTest::newRow("held, all copies after the chord") << true << "0000";
}

// Alt and F pressed together open the menu on its first item and it stays
// open, whenever the copies come; Alt then closes it and the focus is back
// where it was.
void KeyOrderTest::altF()
{
    QFETCH(bool, held);
    QFETCH(QString, posts);

    std::unique_ptr<HeldKeys> bridge = held ? std::make_unique<HeldKeys>() : nullptr;
    pressAltF(bridge.get(), posts);
    if (bridge)
        bridge->post();
    QVERIFY(menuOpen());
    altCloses(bridge.get(), "Edit4");
}

void KeyOrderTest::keysBeforeAltF_data()
{
    QTest::addColumn<bool>("tab");
    QTest::addColumn<QString>("posts");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("field");

    const auto row = [](const char* name, bool tab, const char* posts, const char* days, const char* field) {
        QTest::newRow(name) << tab << posts << days << field;
    };
    row("4 and 5 typed into Days", false, "0000", "45", "Edit4");
    row("Tab to Map Rating", true, "0000", "1", "Edit5");
    row("Tab to Map Rating, the Alt copy between the releases", true, "2010", "1", "Edit5");
}

// Keys typed just before Alt+F are held with it, and go where they were
// typed before the menu opens.
void KeyOrderTest::keysBeforeAltF()
{
    QFETCH(bool, tab);
    QFETCH(QString, posts);
    QFETCH(QString, days);
    QFETCH(QString, field);

    HeldKeys bridge;
    if (tab) {
        click(Qt::Key_Tab);
    } else {
        click(Qt::Key_4, "4");
        click(Qt::Key_5, "5");
    }
    pressAltF(&bridge, posts);
    bridge.post();
    QCOMPARE(qobject_cast<QLineEdit*>(control("Edit4"))->text(), days);
    QVERIFY(menuOpen());
    altCloses(&bridge, field.toLatin1().constData());
}

// Opened, left with one Escape and opened again, as a user who looks twice,
// with the keys held throughout.
void KeyOrderTest::againAfterEscape()
{
    HeldKeys bridge;
    pressAltF(&bridge, "1000");
    bridge.post();
    QVERIFY(menuOpen());
    click(Qt::Key_Escape);
    bridge.post();
    QTRY_COMPARE(QApplication::focusWidget(), control("Edit4"));
    pressAltF(&bridge);
    bridge.post();
    QVERIFY(menuOpen());
}

// A press the screen reader keeps for itself never comes; once no key is
// held back any more, Alt+F opens the menu at once.
void KeyOrderTest::keptKeyThenNoneHeld()
{
    auto bridge = std::make_unique<HeldKeys>();
    press(Qt::Key_Insert);
    bridge->dropFirst();
    release(Qt::Key_Insert);
    bridge->post();
    bridge.reset();
    pressAltF();
    QVERIFY(menuOpen());
    altCloses(nullptr, "Edit4");
}

int main(int argc, char* argv[])
{
    return RunHeadless<KeyOrderTest>(argc, argv);
}

#include "KeyOrder_test.moc"
