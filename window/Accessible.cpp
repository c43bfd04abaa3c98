#include "window/Accessible.h"

#include <QAccessibleWidget>
#include <QPushButton>
#include <algorithm>

#include "window/FieldEdit.h"

namespace {

class AccessibleField : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit AccessibleField(FieldEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(type);
    }

    void setText(QAccessible::Text type, const QString& text) override
    {
        if (type == QAccessible::Value)
            edit()->setText(text);
        else
            QAccessibleWidget::setText(type, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(clamped(start), clamped(end) - clamped(start));
    }

    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(clamped(position)); }

    QString text(int start, int end) const override
    {
        return edit()->text().mid(clamped(start), std::max(0, ending(end) - clamped(start)));
    }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    QRect characterRect(int offset) const override { return edit()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        edit()->setCursorPosition(clamped(end));
        edit()->setCursorPosition(clamped(start));
    }
    // The text has no formatting: one run with no attributes covers it all.
    QString attributes(int /*offset*/, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // Edits go in as a new text, which the edit then takes as a user's edit
    // from outside its own input: held to the field's limit as a paste is.
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        const int from = clamped(start);
        edit()->setText(edit()->text().replace(from, std::max(0, ending(end) - from), text));
    }

private:
    FieldEdit* edit() const { return static_cast<FieldEdit*>(widget()); }
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
    // An end of -1 means the end of the text, as assistive tools ask.
    int ending(int end) const { return end < 0 ? characterCount() : clamped(end); }
};

class AccessibleButton : public QAccessibleWidget {
public:
    explicit AccessibleButton(QPushButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text().remove(u'&');
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
};

QAccessibleInterface* accessibleControl(const QString& /*className*/, QObject* object)
{
    if (auto* edit = qobject_cast<FieldEdit*>(object))
        return new AccessibleField(edit);
    if (auto* button = qobject_cast<QPushButton*>(object))
        return new AccessibleButton(button);
    return nullptr;
}

QAccessible::UpdateHandler passOn = nullptr;

void withoutFocusNoise(QAccessibleEvent* event)
{
    const auto type = event->type();
    if (type == QAccessible::TextSelectionChanged || type == QAccessible::TextCaretMoved) {
        const auto* edit = qobject_cast<const FieldEdit*>(event->object());
        if (edit != nullptr && edit->changingFocus())
            return;
    }
    if (passOn != nullptr) {
        passOn(event);
        return;
    }
    // Qt hands an event to the platform only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(withoutFocusNoise);
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleControl);
        passOn = QAccessible::installUpdateHandler(withoutFocusNoise);
        return true;
    }();
    Q_UNUSED(installed);
}
