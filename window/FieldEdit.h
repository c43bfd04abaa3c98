// The edit control of one calculator field.
//
// It keeps the field's length limit the way a native single-line edit does,
// for the user only, counting characters (code points): a typed character
// goes in whole or not at all; a change is taken as it is if it leaves at
// most maxLength characters or fewer than before, and has no line break.
// Anything else is a paste, whatever started it (keys, menu, middle click,
// an input method or an assistive tool): what it inserts keeps its first
// line, cut to the room left, in whole characters. Undo and redo only return
// to texts the field has held, so they are always taken. A text the
// calculator writes through showWritten is never cut and never reported;
// every other change of the text is, once, through userEdited, also one that
// leaves the text as it was.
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

    // While the edit gains or loses the focus, Qt selects or clears its text
    // as a side effect, which screen readers need not hear.
    bool changingFocus() const { return changingFocus_; }

    // Where the character at offset is drawn, in screen coordinates; empty
    // past the end of the text.
    QRect characterRect(int offset) const;

signals:
    void userEdited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void textChangedTo(const QString& text);
    QString keptEdit(const QString& before, const QString& after) const;
    QString pasted(const QString& text, const QString& kept) const;
    void pasteLine(QClipboard::Mode mode);
    QString textWithoutSelection() const;
    void undoOrRedo(const std::function<void()>& edit);

    int maxLength_;
    QString shown_; // the text before the change being reported
    bool writing_ = false;
    bool undoing_ = false;
    bool changingFocus_ = false;
};
