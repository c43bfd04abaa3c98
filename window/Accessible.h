// How the window's controls present themselves to screen readers, where Qt
// 6.4's own presentation misleads them:
//
// - An edit reports its whole text as one run of attributes. Qt's line edit
//   answers each offset with an empty run, and Orca 43, joining those runs,
//   reads the focused field without its last character ("10" for "100").
// - The Calculate button never reports itself as the default button. Qt
//   marks an auto-default button so while it holds the focus, and screen
//   readers then tell the user that Enter presses it from anywhere, which in
//   this window it does not.
// - An edit that gains or loses the focus does not report the selection Qt
//   sets or clears on the way: the screen reader speaks the field's name,
//   text and selection once, when the focus arrives, rather than "text
//   unselected" for the field left and the new text twice.
//
// Qt's private headers would offer its own interfaces to build on; these use
// the public API only. Checked with Qt 6.4.2: on a newer Qt, see whether its
// line edit still reports empty attribute runs (qaccessiblewidgets.cpp,
// QAccessibleLineEdit::attributes) before keeping the first of these.
#pragma once

// Installs the above, once; cheap while no screen reader listens.
void installAccessibility();
