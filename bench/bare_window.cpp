// The floor for a Qt 6 Widgets program of the calculator's size: the same
// controls at the same pixel geometry and in the same faces (the menu and the
// status bar in the window's regular face, the rest bold), with no behaviour,
// no style sheets and no bindings behind them. The start-up benchmark measures
// the calculator against it.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    QFont regular(QStringLiteral("DejaVu Sans"));
    regular.setPixelSize(11);
    window.setFont(regular);
    QFont bold = regular;
    bold.setBold(true);

    window.menuBar()
        ->addMenu(QStringLiteral("&File"))
        ->addAction(QStringLiteral("E&xit"), &window, &QWidget::close);

    auto* client = new QWidget(&window);
    client->setFixedSize(266, 104);
    client->setFont(bold);
    window.setCentralWidget(client);

    struct Control {
        const char* text;
        QRect geometry;
    };
    for (const Control& label :
        { Control { "Month", { 8, 8, 39, 13 } }, Control { "Week", { 56, 8, 36, 13 } },
            Control { "Day", { 104, 8, 25, 13 } }, Control { "Days", { 192, 8, 32, 13 } },
            Control { "Map Rating:", { 8, 50, 89, 13 } }, Control { "%", { 152, 50, 14, 13 } } })
        (new QLabel(QString::fromLatin1(label.text), client))->setGeometry(label.geometry);
    for (const Control& edit : { Control { "1", { 8, 24, 41, 19 } }, Control { "1", { 56, 24, 41, 19 } },
             Control { "1", { 104, 24, 41, 19 } }, Control { "1", { 192, 24, 65, 19 } },
             Control { "100", { 105, 48, 41, 19 } } })
        (new QLineEdit(QString::fromLatin1(edit.text), client))->setGeometry(edit.geometry);
    (new QPushButton(QStringLiteral("Calculate"), client))->setGeometry(8, 72, 249, 25);

    window.statusBar()->setSizeGripEnabled(false);
    window.statusBar()->setFixedHeight(19);
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
    window.show();
    return QApplication::exec();
}
