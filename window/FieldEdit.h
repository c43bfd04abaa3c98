// The edit control of one calculator field.
//
// It keeps the field's length limit the way a native single-line edit does,
// for the user only: a change is taken if it leaves at most maxLength
// characters or fewer than before, and a paste or an input method's text is
// cut to the room that is left. Undo and redo only return to texts the field
// has held, so they are always taken. A text the calculator writes through
// showWritten is never cut and never reported; every other change of the
// text is, once, through userEdited, whatever made it: keys, paste, middle
// click, undo, an input method or an assistive tool setting the text.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <functional>

class FieldEdit : public QLineEdit {
    Q_OBJECT

public:
    FieldEdit(int maxLength, QWidget* parent);

    // Shows a text the calculator wrote. In the edit the user is working in
    // the caret keeps its distance from the end of the text; elsewhere it
    // keeps its place. Either way nothing stays selected.
    void showWritten(const QString& text, bool userIsEditing);

signals:
    void userEdited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void textChangedTo(const QString& text);
    void pasteLine(QClipboard::Mode mode);
    qsizetype lengthWithoutSelection() const { return text().size() - selectedText().size(); }
    void undoOrRedo(const std::function<void()>& edit);

    int maxLength_;
    QString shown_; // the text before the change being reported
    bool writing_ = false;
    bool undoing_ = false;
};
