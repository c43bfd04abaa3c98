// The main of a window test program: runs the Qt Test class on Qt's
// offscreen platform unless the caller picks one (QT_QPA_PLATFORM, e.g. xcb
// under Xvfb, or -platform on the command line, as under Wine).
#pragma once

#include <QApplication>
#include <QTest>

template <class Test> int RunHeadless(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
