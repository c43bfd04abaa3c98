#include "window/FieldEdit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/user_edit.h"

namespace {

std::string_view view(const QByteArray& utf8)
{
    return { utf8.constData(), static_cast<std::size_t>(utf8.size()) };
}

std::size_t characters(const QString& text)
{
    return calc::CharacterCount(view(text.toUtf8()));
}

} // namespace

FieldEdit::FieldEdit(int maxLength, QWidget* parent)
    : QLineEdit(parent)
    , maxLength_(maxLength)
{
    setFrame(false);
    setTextMargins(2, 1, 1, 1);
    // A dropped text would need the same cut as a paste, at the drop point.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, &FieldEdit::textChangedTo);
}

void FieldEdit::showWritten(const QString& text, bool userIsEditing)
{
    if (text == this->text())
        return;
    const qsizetype caret
        = userIsEditing ? text.size() - (this->text().size() - cursorPosition()) : cursorPosition();
    const QScopedValueRollback writing(writing_, true);
    setText(text);
    setCursorPosition(static_cast<int>(std::clamp<qsizetype>(caret, 0, text.size())));
}

QRect FieldEdit::characterRect(int offset) const
{
    const QString shown = text();
    if (offset < 0 || offset >= shown.size())
        return {};
    // The caret is drawn where it is; the character is as far from it as
    // the text between them is wide.
    const QFontMetrics metrics(font());
    const QRect caret = cursorRect();
    const int left = caret.center().x() - metrics.horizontalAdvance(shown.left(cursorPosition()))
        + metrics.horizontalAdvance(shown.left(offset));
    return { mapToGlobal(QPoint(left, caret.top())),
        QSize(metrics.horizontalAdvance(shown.mid(offset, 1)), caret.height()) };
}

void FieldEdit::textChangedTo(const QString& text)
{
    const QString before = std::exchange(shown_, text);
    if (writing_)
        return;
    // Typing, pastes and input methods are held to the limit before they
    // change anything; what gets here unfit, or with a line break, was set
    // from outside the edit's own input, as by an assistive tool's paste,
    // and is cut as a paste would be. An undo or redo is taken whole.
    const QString taken = keptEdit(before, text);
    if (taken != text) {
        const QScopedValueRollback writing(writing_, true);
        const qsizetype fromEnd = text.size() - cursorPosition();
        setText(taken);
        setCursorPosition(static_cast<int>(std::clamp<qsizetype>(taken.size() - fromEnd, 0, taken.size())));
    }
    emit userEdited(taken);
}

QString FieldEdit::keptEdit(const QString& before, const QString& after) const
{
    const QByteArray utf8 = after.toUtf8();
    const std::string kept = calc::KeptEdit(view(before.toUtf8()), view(utf8), undoing_, maxLength_);
    // A change that stands is taken as the very text the edit holds.
    return kept == view(utf8) ? after : QString::fromStdString(kept);
}

QString FieldEdit::pasted(const QString& text, const QString& kept) const
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view cut = calc::PastedText(view(utf8), characters(kept), maxLength_);
    return QString::fromUtf8(cut.data(), static_cast<qsizetype>(cut.size()));
}

QString FieldEdit::textWithoutSelection() const
{
    QString kept = text();
    if (hasSelectedText())
        kept.remove(selectionStart(), selectionLength());
    return kept;
}

void FieldEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && event->matches(QKeySequence::Paste)) {
        // Control+Shift+Insert pastes the selection where there is one.
        const bool selection = event->key() == Qt::Key_Insert
            && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
            && QGuiApplication::clipboard()->supportsSelection();
        pasteLine(selection ? QClipboard::Selection : QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        undoOrRedo([&] { QLineEdit::keyPressEvent(event); });
        return;
    }
    // A typed text goes in whole or not at all, as in any edit; QLineEdit
    // types printable text unless Control is held.
    const QString typed = event->text();
    const bool types = !isReadOnly() && !typed.isEmpty() && typed.front().isPrint()
        && !(event->modifiers() & Qt::ControlModifier);
    if (types
        && !calc::UserEditFits(
            characters(text()), characters(textWithoutSelection()) + characters(typed), maxLength_)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FieldEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (isReadOnly() || commit.isEmpty())
        return QLineEdit::inputMethodEvent(event);
    // The commit replaces the selection and then, around the caret, the
    // characters the input method names.
    QString kept = textWithoutSelection();
    const qsizetype caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const qsizetype start = std::clamp<qsizetype>(caret + event->replacementStart(), 0, kept.size());
    kept.remove(start, std::clamp<qsizetype>(event->replacementLength(), 0, kept.size() - start));
    const QString cut = pasted(commit, kept);
    if (cut == commit)
        return QLineEdit::inputMethodEvent(event);
    QInputMethodEvent cutEvent(event->preeditString(), event->attributes());
    cutEvent.setCommitString(cut, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&cutEvent);
}

void FieldEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && !isReadOnly()
        && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteLine(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FieldEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste, undo and redo follow the same rules as their keys.
    // Qt names none of its actions, so they are told by their captions,
    // translated as Qt translates them.
    for (QAction* action : menu->actions()) {
        const QString caption = action->text().section(u'\t', 0, 0);
        std::function<void()> run;
        if (caption == QLineEdit::tr("&Paste"))
            run = [this] { pasteLine(QClipboard::Clipboard); };
        else if (caption == QLineEdit::tr("&Undo"))
            run = [this] { undoOrRedo([this] { undo(); }); };
        else if (caption == QLineEdit::tr("&Redo"))
            run = [this] { undoOrRedo([this] { redo(); }); };
        else
            continue;
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, run);
    }
    menu->popup(event->globalPos());
}

void FieldEdit::focusInEvent(QFocusEvent* event)
{
    const QScopedValueRollback changing(changingFocus_, true);
    QLineEdit::focusInEvent(event);
}

void FieldEdit::focusOutEvent(QFocusEvent* event)
{
    const QScopedValueRollback changing(changingFocus_, true);
    QLineEdit::focusOutEvent(event);
}

// Flat: a one-pixel line in the text colour around the base colour, instead
// of the style's sunken frame. Drawn here rather than by a style sheet, which
// would be parsed and applied to each edit at start-up.
void FieldEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // At a fractional scale a one-pixel pen straddles device pixels:
    // sides went missing, came out one or two pixels thick, or left the
    // base colour showing outside them. So the line fills whole device
    // pixels, the scale rounded, along the edges of the edit's own
    // device rectangle.
    QPainter painter(this);
    const QTransform toDevice = painter.deviceTransform();
    // Each edge rounded on its own, as Qt rounds the area it lets the
    // edit paint; rounding the size instead can lose a row.
    const QRectF exact = toDevice.mapRect(QRectF(rect()));
    const QRect device(QPoint(qRound(exact.left()), qRound(exact.top())),
        QPoint(qRound(exact.right()) - 1, qRound(exact.bottom()) - 1));
    painter.setWorldTransform(toDevice.inverted());
    const int width = std::max(1, qRound(devicePixelRatio()));
    const QColor colour = palette().color(QPalette::Text);
    painter.fillRect(device.left(), device.top(), device.width(), width, colour);
    painter.fillRect(device.left(), device.bottom() + 1 - width, device.width(), width, colour);
    painter.fillRect(device.left(), device.top(), width, device.height(), colour);
    painter.fillRect(device.right() + 1 - width, device.top(), width, device.height(), colour);
}

void FieldEdit::pasteLine(QClipboard::Mode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    const bool hasText = data != nullptr && data->hasText();
    const QByteArray utf8 = hasText ? data->text().toUtf8() : QByteArray();
    const std::optional<std::string_view> line
        = calc::Paste(hasText ? std::optional(view(utf8)) : std::nullopt, characters(textWithoutSelection()),
            hasSelectedText(), maxLength_);
    if (line)
        insert(QString::fromUtf8(line->data(), static_cast<qsizetype>(line->size())));
}

void FieldEdit::undoOrRedo(const std::function<void()>& edit)
{
    const QScopedValueRollback undoing(undoing_, true);
    edit();
}
