// Start-up and shut-down of the program around its one window.
#pragma once

#include <QApplication>
#include <QWidget>
#include <memory>

// Creates the application object. Where no display can be opened, Qt would
// abort with a core dump and advise reinstalling; instead this says so in one
// line on stderr and ends the process with status 1.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv);

// Shows the window, runs the event loop until the window closes, destroys
// the window and returns the loop's exit code; on Wayland it ends the process
// with that code instead.
int runMainWindow(std::unique_ptr<QWidget> window);
