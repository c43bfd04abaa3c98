// Alt+F and Alt in the File menu while a screen reader listens for keys: a
// stand-in for Qt's AT-SPI bridge holds the key presses and releases that
// come from the window system back, and posts copies of them later, as the
// bridge does until the screen reader answers. The keys go through the
// window system's path, where shortcuts are matched before any key event is
// sent.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <memory>
#include <vector>

#include "window/Unit1.h"

namespace {

class HeldKeys : public QObject {
public:
    HeldKeys() { qApp->installEventFilter(this); }

    // The copies, in the order the keys came.
    void post()
    {
        for (auto& [target, copy] : held_)
            if (target)
                QCoreApplication::postEvent(target, copy.release());
        held_.clear();
        QCoreApplication::processEvents();
    }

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

void key(QWindow* window, bool press, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
    const QString& text = {})
{
    QTest::simulateEvent(window, press, key, modifiers, text, false);
}

} // namespace

class ChordAltGuardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void altF_data();
    void altF();

private:
    std::unique_ptr<TForm1> form_;
};

void ChordAltGuardTest::init()
{
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void ChordAltGuardTest::cleanup()
{
    form_.reset();
}

void ChordAltGuardTest::altF_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("altBeforeMenu");
    QTest::newRow("in order") << false << true;
    QTest::newRow("held, the Alt copy before the menu shows") << true << true;
    QTest::newRow("held, the Alt copy after the menu shows") << true << false;
}

// From Days, as a user in a field would: Alt and F pressed together open the
// menu on its first item and it stays open; Alt pressed then closes it.
void ChordAltGuardTest::altF()
{
    QFETCH(bool, held);
    QFETCH(bool, altBeforeMenu);

    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* days = form_->findChild<QWidget*>("Edit4");
    QCOMPARE(QApplication::focusWidget(), days);

    std::unique_ptr<HeldKeys> bridge = held ? std::make_unique<HeldKeys>() : nullptr;
    const auto posted = [&bridge] {
        if (bridge)
            bridge->post();
    };
    QWindow* window = form_->windowHandle();
    key(window, true, Qt::Key_Alt);
    if (altBeforeMenu)
        posted();
    key(window, true, Qt::Key_F, Qt::AltModifier, "f");
    key(window, false, Qt::Key_F, Qt::AltModifier, "f");
    key(window, false, Qt::Key_Alt, Qt::AltModifier);
    posted();
    QTest::qWait(50);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QString("File1"));
    QCOMPARE(menu->activeAction(), menu->findChild<QAction*>("Exit1"));

    key(menu->windowHandle(), true, Qt::Key_Alt);
    posted();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    key(window, false, Qt::Key_Alt, Qt::AltModifier);
    posted();
    QTRY_COMPARE(QApplication::focusWidget(), days);
}

int main(int argc, char* argv[])
{
    // Headless unless the caller picks a platform, e.g. xcb under Xvfb.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ChordAltGuardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ChordAltGuard_test.moc"
