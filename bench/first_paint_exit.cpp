// Preloaded into a Qt program by bench/instructions: ends the process at the
// first paint of any widget, so that callgrind counts the instructions that
// start-up takes up to the moment the window is first drawn. The program
// itself is left as it is.
#include <QCoreApplication>
#include <QEvent>
#include <cstdlib>

namespace {

class ExitAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            std::_Exit(0);
        return false;
    }
};

void install()
{
    QCoreApplication::instance()->installEventFilter(new ExitAtFirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
