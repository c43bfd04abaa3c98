// The calculator's only window.
//
// TForm1 owns the calculator's session (core/session.h) and one FieldEdit
// per field, and decides nothing itself. Every change of an edit's text that
// the calculator did not write is a user edit: it goes to the session as
// UTF-8 bytes, once, whether or not the window is active. A press of
// Calculate and a move of the focus go there too. After each call the window
// shows whatever texts the state holds, and has said what the session
// returns, as a screen reader speaks only the control that holds the focus.
// The window keeps the clock for the pause the session waits for.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <array>

#include "core/calculator.h"

class FieldEdit;
class QLabel;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BoundEdit {
        FieldEdit* edit;
        const calc::CalcField* field;
    };

    FieldEdit* addEdit(QWidget* client, std::size_t index, const char* name, const QRect& geometry);
    void userEdited(FieldEdit* edit, std::size_t index, const QString& text);
    void announceEdits();
    void focusChanged(QWidget* now);
    // editing: the edit the user just changed, if any.
    void showState(const FieldEdit* editing = nullptr);
    void centreOnDesktop(const QMargins& frame);
    void Exit1Click();

    calc::Session session_;
    std::array<BoundEdit, 5> edits_ {};
    QLabel* statusText_;
    QTimer heardPause_;
    QMetaObject::Connection focusWatch_;
    bool placed_ = false;
};
