#include "window/Application.h"
#include "window/Unit1.h"

int main(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> app = openApplication(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvelin Rating Calc"));
    QApplication::setApplicationVersion(QStringLiteral(CALC_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvelin.RatingCalc"));
    return runMainWindow(std::make_unique<TForm1>());
}
