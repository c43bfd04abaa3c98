// The calculator's only window.
//
// TForm1 owns the calculator state and one FieldEdit per field, and decides
// nothing itself. Every change of an edit's text that the state did not
// write is a user edit: it goes to its CalcField as UTF-8 bytes, once, with
// that field marked as focused and no other, whether or not the window is
// active; that is how the state tells the user's edits from its own writes.
// A press of Calculate goes to Button1Click. After each call the window shows
// whatever texts the state holds.
//
// A screen reader speaks only the control that holds the focus, so what the
// state wrote elsewhere after an edit, and the result of Calculate or why
// there is none, are announced, in the state's words. Quick edits of one
// field are announced once, after a pause, with the texts they ended on, or
// at once when the focus leaves the field first: before the screen reader
// reads the control the focus reached, and without that control's text.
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
        calc::CalcField* field;
    };

    FieldEdit* addEdit(QWidget* client, std::size_t index, const char* name, const QRect& geometry);
    void userEdited(FieldEdit* edit, std::size_t index, const QString& text);
    void announceEdits();
    void focusChanged(QWidget* now);
    // editing: the edit the user just changed, if any.
    void showState(const FieldEdit* editing = nullptr);
    void centreOnDesktop(const QMargins& frame);
    void Exit1Click();

    calc::CalcState state_;
    std::array<BoundEdit, 5> edits_ {};
    QLabel* statusText_;
    calc::UnannouncedEdits heard_;
    QTimer heardPause_;
    QMetaObject::Connection focusWatch_;
    bool placed_ = false;
};
