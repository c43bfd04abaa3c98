// The calculator's only window.
//
// TForm1 owns the calculator state and one control per field, and decides
// nothing itself: every user edit of an edit control is handed to its
// CalcField as UTF-8 bytes, a press of Calculate to Button1Click, and the
// window then shows whatever texts the state holds. Before each such call the
// fields' focus flags are set from the edits' keyboard focus, which is how the
// state tells the user's typing from its own writes. Texts the state wrote go
// into the controls without raising textEdited, so they never come back as
// user edits.
#pragma once

#include <QMainWindow>
#include <array>

#include "core/calculator.h"

class QLabel;
class QLineEdit;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct BoundEdit {
        QLineEdit* edit;
        calc::CalcField* field;
    };

    QLineEdit* addEdit(QWidget* client, calc::CalcField& field, const char* name, const QRect& geometry);
    void syncFocus();
    void showState();
    void centreOnDesktop(const QMargins& frame);
    void Exit1Click();

    calc::CalcState state_;
    std::array<BoundEdit, 5> edits_ {};
    QLabel* statusText_;
    bool placed_ = false;
};
