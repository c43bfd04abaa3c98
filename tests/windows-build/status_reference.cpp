// Draws the status bar as the program must show it after Days 100, Map
// Rating 53 and Calculate, in the same Qt, fonts and Wine as the program
// under test, so that the smoke test can compare the program's screen with
// it. Fails unless the line reads what those inputs give.
//
// Usage: status_reference OUT.ppm
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <cstdio>

#include "window/Unit1.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: status_reference OUT.ppm\n");
        return 2;
    }
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    for (const auto& [name, text] : { std::pair { "Edit4", "100" }, std::pair { "Edit5", "53" } }) {
        auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(name));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);

    const QString expected = QStringLiteral(" Points:  120  Score:  63");
    const QString shown = form.findChild<QLabel*>(QStringLiteral("StatusText"))->text();
    if (shown != expected) {
        std::fprintf(
            stderr, "status line reads \"%s\", not \"%s\"\n", qPrintable(shown), qPrintable(expected));
        return 1;
    }
    const QImage image = form.findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->grab().toImage();
    return image.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[1]), "PPM") ? 0 : 1;
}
