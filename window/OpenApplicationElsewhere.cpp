#include "window/Application.h"

// Elsewhere Qt's own report of a missing display stands.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}
