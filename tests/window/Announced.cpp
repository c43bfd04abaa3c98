#include "tests/window/Announced.h"

#include <QAccessible>
#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <QtPlugin>

namespace {

bool listening = false;
QStringList heard;

class Bridge : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface*) override { }
    void notifyAccessibilityUpdate(QAccessibleEvent* event) override
    {
        if (!listening)
            return;
        if (const QString text = announcementEventText(event); !text.isEmpty())
            heard << text;
        else if (event->type() == QAccessible::ObjectShow
            && event->accessibleInterface()->role() == QAccessible::Notification)
            heard << event->accessibleInterface()->text(QAccessible::Name);
    }
};

} // namespace

// Built into the tests (QT_STATICPLUGIN), with the key Announced.json gives
// it: Qt makes a bridge for each key a plugin names.
class TestBridgePlugin : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QAccessibleBridgeFactoryInterface" FILE "Announced.json")

public:
    QAccessibleBridge* create(const QString&) override { return new Bridge; }
};

Q_IMPORT_PLUGIN(TestBridgePlugin)

Announced::Announced()
{
    heard.clear();
    listening = true;
}

Announced::~Announced()
{
    listening = false;
}

QStringList Announced::texts() const
{
    return heard;
}

#include "Announced.moc"
