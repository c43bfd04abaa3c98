#include <QApplication>

#include "Unit1.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvelin Rating Calc"));
    QApplication::setApplicationVersion(QStringLiteral(CALC_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvelin.RatingCalc"));
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
