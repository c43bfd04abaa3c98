// TForm1 driven as a user drives it: real key and mouse events delivered to
// the widget that holds the focus. The calculator's own rules have their own
// tests; these check the layout and that the window hands every user action
// to the state and shows what the state holds.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "tests/window/Announced.h"
#include "tests/window/RunHeadless.h"
#include "window/Unit1.h"

namespace {

const QStringList editNames { "Edit1", "Edit2", "Edit3", "Edit4", "Edit5" };

// The ways a text reaches a field, besides plain typing.
enum class Path {
    Type,
    Paste,
    PasteImage,
    MenuPaste,
    InputMethod,
    AccessibleReplace,
    AccessibleInsert,
    AccessibleDelete
};

} // namespace

Q_DECLARE_METATYPE(Path)

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUp();
    void layout_data();
    void layout();
    void background();
    void palettes_data();
    void palettes();
    void tabOrder();
    void behaviours_data();
    void behaviours();
    void limitBindsOnlyTheUser();
    void userEdits_data();
    void userEdits();
    void editWhileAnotherWindowIsActive();
    void otherFieldsKeepTheirCaret();
    void undoAndRedo_data();
    void undoAndRedo();
    void undoRestoresAnOverlongText_data();
    void undoRestoresAnOverlongText();
    void onlyChangedFieldsReportAChange();
    void accessibleText_data();
    void accessibleText();
    void calculateIsNotTheDefaultButton();
    void announcements_data();
    void announcements();
    void enterAndEscapeDoNothing();
    void oneEscapeLeavesTheMenu();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();

private:
    template <class T = QWidget> T* control(const QString& name) const
    {
        auto* widget = form_->findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QStringList texts() const;
    QString status() const { return control<QLabel>("StatusText")->text(); }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void type(const QString& keys);
    // From the start, where Calculate holds the focus, Tab reaches Edit<n>
    // after n presses and selects its text, as a user would get there.
    static void tabTo(int n);
    // What the window's and the page's tests share (tests/behaviours.json).
    static QJsonObject shared();
    // Chooses the action whose caption starts with `caption` from the
    // context menu that the keyboard opens on the edit.
    static void chooseFromContextMenu(QWidget* edit, const QString& caption);
    // Undo or Redo in the edit, by its keys or from its context menu.
    static void undoOrRedo(QWidget* edit, QKeySequence::StandardKey key, bool byMenu);

    std::unique_ptr<TForm1> form_;
};

QStringList Form1Test::texts() const
{
    QStringList result;
    for (const QString& name : editNames)
        result << control<QLineEdit>(name)->text();
    return result;
}

void Form1Test::tabTo(int n)
{
    for (int i = 0; i < n; ++i)
        QTest::keyClick(focused(), Qt::Key_Tab);
}

// QTest::keyClicks knows only ASCII; other characters arrive as a keyboard
// layout would deliver them, as key events carrying their text. DEL (\x7f)
// stands for the Delete key.
void Form1Test::type(const QString& keys)
{
    for (const QChar key : keys) {
        if (key == u'\x7f')
            QTest::keyClick(focused(), Qt::Key_Delete);
        else if (key.unicode() < 0x80)
            QTest::keyClick(focused(), key.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(key), Qt::NoModifier);
    }
}

void Form1Test::init()
{
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void Form1Test::cleanup()
{
    form_.reset();
}

void Form1Test::startUp()
{
    QCOMPARE(form_->windowTitle(), QString("Orvelin Rating Calc"));
    QCOMPARE(texts(), QStringList({ "1", "1", "1", "1", "100" }));
    QCOMPARE(status(), QString());
    QCOMPARE(focused(), control("Button1"));

    const Qt::WindowFlags flags = form_->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    // Everything under the menu bar is 266 x 123, and the user cannot resize.
    QVERIFY(!form_->menuBar()->isNativeMenuBar());
    const QWidget* menu = form_->menuWidget();
    QCOMPARE(menu->geometry(), QRect(0, 0, 266, menu->height()));
    QCOMPARE(form_->size(), QSize(266, menu->height() + 123));
    QCOMPARE(form_->minimumSize(), form_->size());
    QCOMPARE(form_->maximumSize(), form_->size());

    const QRect desktop = form_->screen()->virtualGeometry();
    QCOMPARE(form_->frameGeometry().topLeft(),
        QPoint(std::max(0, (desktop.width() - form_->frameGeometry().width()) / 2),
            std::max(0, (desktop.height() - form_->frameGeometry().height()) / 2)));
}

void Form1Test::layout_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("flat");

    const auto row = [](const char* name, QRect geometry, const char* family = "Verdana", bool bold = true,
                         bool flat = false) { QTest::newRow(name) << geometry << family << bold << flat; };
    row("Label1", { 8, 8, 39, 13 });
    row("Label2", { 56, 8, 36, 13 });
    row("Label3", { 104, 8, 25, 13 });
    row("Label4", { 192, 8, 32, 13 });
    row("Label5", { 8, 50, 89, 13 });
    row("Label6", { 152, 50, 14, 13 });
    row("Edit1", { 8, 24, 41, 19 }, "Verdana", true, true);
    row("Edit2", { 56, 24, 41, 19 }, "Verdana", true, true);
    row("Edit3", { 104, 24, 41, 19 }, "Verdana", true, true);
    row("Edit4", { 192, 24, 65, 19 }, "Verdana", true, true);
    row("Edit5", { 105, 48, 41, 19 }, "Verdana", true, true);
    row("Button1", { 8, 72, 249, 25 });
    row("StatusBar1", { 0, 104, 266, 19 }, "MS Sans Serif", false);
}

void Form1Test::layout()
{
    QFETCH(QRect, geometry);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, flat);

    QWidget* widget = control(QTest::currentDataTag());
    const QPoint belowMenu(0, form_->menuWidget()->height());
    QCOMPARE(QRect(widget->mapTo(form_.get(), QPoint()) - belowMenu, widget->size()), geometry);

    const QFont font = widget->font();
    // The face asked for where it is installed, else DejaVu Sans.
    const QString expected = QFontDatabase::families().contains(family) ? family : "DejaVu Sans";
    QCOMPARE(font.family(), expected);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.pixelSize(), 11);
    QCOMPARE(QFontInfo(font).family(), expected);

    // Whichever face stands in for the one asked for, captions are not cut:
    // every pixel the caption covers lies inside its label. (The advance
    // also counts the space after the last letter, and under Wine that
    // takes "Month" past its label's width though every letter fits.)
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QFontMetrics metrics(font);
        const QRect ink = metrics.boundingRect(label->text());
        QVERIFY2(ink.left() >= 0 && ink.right() < geometry.width(), qPrintable(QString::number(ink.right())));
        QVERIFY(metrics.height() <= geometry.height());
    }

    if (flat) {
        // A flat edit is one ring of a single colour around the field's
        // background; a sunken frame has two tones and a second ring.
        const QImage image = widget->grab().toImage();
        const auto ringIs = [&image](int inset, QColor colour) {
            const QRect ring = image.rect().adjusted(inset, inset, -inset, -inset);
            for (int x = ring.left(); x <= ring.right(); ++x)
                for (int y : { ring.top(), ring.bottom() })
                    if (image.pixelColor(x, y) != colour)
                        return false;
            for (int y = ring.top(); y <= ring.bottom(); ++y)
                for (int x : { ring.left(), ring.right() })
                    if (image.pixelColor(x, y) != colour)
                        return false;
            return true;
        };
        QVERIFY(ringIs(0, widget->palette().color(QPalette::Text)));
        QVERIFY(ringIs(1, widget->palette().color(QPalette::Base)));
    }
}

void Form1Test::background()
{
    // Button face, not the window colour: the two differ in some themes.
    QPalette palette = form_->palette();
    palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    palette.setColor(QPalette::Window, QColor(0xfe, 0xdc, 0xba));
    form_->setPalette(palette);
    const QImage image = form_->grab().toImage();
    const int menu = form_->menuWidget()->height();
    for (const QPoint free : { QPoint(200, 60), QPoint(2, 100), QPoint(260, 115) })
        QCOMPARE(image.pixelColor(free + QPoint(0, menu)), palette.color(QPalette::Button));
}

void Form1Test::palettes_data()
{
    QTest::addColumn<QPalette>("palette");

    QTest::newRow("light") << QApplication::style()->standardPalette();
    // What a dark desktop theme hands the program.
    QPalette dark;
    for (const auto& [role, colour] :
        { std::pair { QPalette::Window, 0x303030 }, { QPalette::Button, 0x3a3a3a },
            { QPalette::Base, 0x1e1e1e }, { QPalette::AlternateBase, 0x262626 },
            { QPalette::WindowText, 0xeeeeee }, { QPalette::ButtonText, 0xeeeeee },
            { QPalette::Text, 0xf0f0f0 }, { QPalette::Light, 0x505050 }, { QPalette::Midlight, 0x444444 },
            { QPalette::Mid, 0x2c2c2c }, { QPalette::Dark, 0x202020 }, { QPalette::Shadow, 0x000000 } })
        dark.setColor(role, QColor::fromRgb(static_cast<QRgb>(colour)));
    QTest::newRow("dark") << dark;
}

// Every colour comes from the palette the desktop gives, so a dark theme
// gives a dark window with light text; the grabs are kept to look at.
void Form1Test::palettes()
{
    QFETCH(QPalette, palette);

    // As at start-up: the desktop's palette is in place before the window.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    TForm1 form;
    form.show();
    const QImage image = form.grab().toImage();
    QApplication::setPalette(before);
    const QString path
        = QCoreApplication::applicationDirPath() + "/screenshot-" + QTest::currentDataTag() + ".png";
    QVERIFY(image.save(path));

    const QPoint belowMenu(0, form.menuWidget()->height());
    const auto colourAt = [&](int x, int y) { return image.pixelColor(QPoint(x, y) + belowMenu); };
    QCOMPARE(colourAt(220, 56), palette.color(QPalette::Button)); // free area beside "%"
    QCOMPARE(colourAt(250, 33), palette.color(QPalette::Base)); // inside Days, right of its digit
    QCOMPARE(colourAt(192, 33), palette.color(QPalette::Text)); // Days' border
    bool captionDrawn = false; // "Month" in the label colour
    for (int x = 8; x < 47 && !captionDrawn; ++x)
        for (int y = 8; y < 21 && !captionDrawn; ++y)
            captionDrawn = colourAt(x, y) == palette.color(QPalette::WindowText);
    QVERIFY(captionDrawn);
}

void Form1Test::tabOrder()
{
    const QStringList order { "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Button1" };
    for (const QString& name : order) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), control(name));
    }
    QTest::keyClick(focused(), Qt::Key_Backtab);
    QCOMPARE(focused(), control("Edit5"));
}

void Form1Test::behaviours_data()
{
    QTest::addColumn<QJsonArray>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<int>("caret"); // -1 where the row gives none

    const QJsonArray rows = shared()["rows"].toArray();
    QVERIFY(!rows.isEmpty());
    for (const QJsonValue row : rows) {
        QStringList texts;
        for (const QJsonValue text : row["texts"].toArray())
            texts << text.toString();
        QTest::newRow(qPrintable(row["name"].toString()))
            << row["steps"].toArray() << texts << row["status"].toString() << row["caret"].toInt(-1);
    }
}

QJsonObject Form1Test::shared()
{
    QFile file(QStringLiteral(CALC_BEHAVIOURS));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", CALC_BEHAVIOURS);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The rows the web page runs too (tests/behaviours.json).
void Form1Test::behaviours()
{
    QFETCH(QJsonArray, steps);
    QFETCH(QStringList, expected);
    QFETCH(QString, expectedStatus);
    QFETCH(int, caret);

    for (const QJsonValue step : steps) {
        if (step["calculate"].isString()) {
            const QString how = step["calculate"].toString();
            QWidget* button = control("Button1");
            if (how == "click") {
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(focused(), how == "space" ? Qt::Key_Space : Qt::Key_Return);
            }
            continue;
        }
        auto* edit = control<QLineEdit>(editNames[step["field"].toInt() - 1]);
        edit->setFocus(Qt::TabFocusReason);
        if (const QJsonArray part = step["select"].toArray(); part.isEmpty())
            edit->selectAll();
        else
            edit->setSelection(part[0].toInt(), part[1].toInt() - part[0].toInt());
        if (step["paste"].isString()) {
            QApplication::clipboard()->setText(step["paste"].toString());
            QTest::keySequence(focused(), QKeySequence::Paste);
        } else {
            type(step["type"].toString());
        }
        QCOMPARE(focused(), edit);
    }
    QCOMPARE(texts(), expected);
    QCOMPARE(status(), expectedStatus);
    if (caret != -1) {
        auto* edit = qobject_cast<QLineEdit*>(focused());
        QVERIFY(edit);
        QCOMPARE(edit->cursorPosition(), caret);
        QVERIFY(!edit->hasSelectedText());
    }
}

void Form1Test::limitBindsOnlyTheUser()
{
    tabTo(4);
    type("99999");
    auto* month = control<QLineEdit>("Edit1");
    QCOMPARE(month->text(), QString("3572"));

    // Four digits written by the calculator stay, yet the user cannot add a
    // fifth, nor a fourth once Month is shorter again; the cursor stays put.
    QTest::mouseClick(month, Qt::LeftButton);
    QTest::keyClick(focused(), Qt::Key_End);
    type("9");
    QCOMPARE(month->text(), QString("3572"));
    QTest::keyClick(focused(), Qt::Key_Home);
    QTest::keyClick(focused(), Qt::Key_Delete);
    QCOMPARE(month->cursorPosition(), 0);
    type("9");
    QCOMPARE(texts(), QStringList({ "572", "2", "4", "15999", "100" }));
}

void Form1Test::userEdits_data()
{
    QTest::addColumn<QString>("days"); // typed into Days first; DEL clears it
    QTest::addColumn<int>("field");
    QTest::addColumn<QPoint>("selection"); // start and length; (0, -1) for all
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QPoint all(0, -1);
    const QStringList start { "1", "1", "1", "1", "100" };
    // Days 99999 makes Month "3572", longer than the three characters the
    // user may type; a user edit may shorten it but never keep it that long.
    // Typing and pasting into an overlong text are shared rows
    // (tests/behaviours.json).
    QTest::newRow("paste ending in LF") << "" << 4 << all << Path::Paste << "45\n"
                                        << QStringList { "2", "3", "3", "45", "100" };
    QTest::newRow("paste ending in CR LF") << "" << 5 << all << Path::Paste << "45\r\n"
                                           << QStringList { "1", "1", "1", "1", "45" };
    QTest::newRow("paste from the context menu")
        << "" << 4 << all << Path::MenuPaste << "12\n3" << QStringList { "1", "2", "5", "12", "100" };
    QTest::newRow("input method commit cut to the limit")
        << "" << 4 << all << Path::InputMethod << "123456" << QStringList { "441", "4", "4", "12345", "100" };
    QTest::newRow("accessible text replaced")
        << "" << 4 << all << Path::AccessibleReplace << "50" << QStringList { "2", "4", "1", "50", "100" };
    QTest::newRow("accessible text bounded by Map Rating")
        << "" << 5 << all << Path::AccessibleReplace << "999" << QStringList { "1", "1", "1", "1", "170" };
    // An assistive tool's paste arrives as an insertion: cut as a paste is.
    QTest::newRow("accessible insert cut to the room") << "" << 4 << all << Path::AccessibleInsert << "123456"
                                                       << QStringList { "441", "4", "4", "12345", "100" };
    QTest::newRow("accessible insert keeps its first line")
        << "" << 1 << all << Path::AccessibleReplace << "5\n6" << QStringList { "5", "1", "1", "113", "100" };
    QTest::newRow("accessible delete in an overlong text")
        << "99999" << 1 << all << Path::AccessibleDelete << ""
        << QStringList { "572", "2", "4", "15999", "100" };
    // Days 0 makes Day "0"; retyping what the calculator wrote is still an
    // edit, which makes it a real day.
    QTest::newRow("retyping the calculator's text") << "0" << 3 << all << Path::Type << "0" << start;
    QTest::newRow("pasting a field's own text beside it") << "0" << 2 << all << Path::Paste << "1" << start;
    QTest::newRow("clipboard without text pastes nothing")
        << "" << 4 << all << Path::PasteImage << "" << start;
    QTest::newRow("clipboard with an empty text clears the selection")
        << "" << 4 << all << Path::Paste << "" << QStringList { "", "", "", "", "100" };
    // Month empty, so the calculator leaves Week as pasted.
    QTest::newRow("emoji cut at the limit whole")
        << "\x7f" << 2 << all << Path::Paste << "\U0001F600\U0001F600"
        << QStringList { "", "\U0001F600", "", "", "100" };
}

// Each way a text can enter a field reaches the calculator, within the
// field's limit.
void Form1Test::userEdits()
{
    QFETCH(QString, days);
    QFETCH(int, field);
    QFETCH(QPoint, selection);
    QFETCH(Path, path);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    if (!days.isEmpty()) {
        tabTo(4);
        type(days);
    }
    auto* edit = control<QLineEdit>(editNames[field - 1]);
    edit->setFocus();
    if (selection.y() < 0)
        edit->selectAll();
    else
        edit->setSelection(selection.x(), selection.y());

    QAccessibleEditableTextInterface* accessible
        = QAccessible::queryAccessibleInterface(edit)->editableTextInterface();
    switch (path) {
    case Path::Type:
        type(text);
        break;
    case Path::Paste:
        QApplication::clipboard()->setText(text);
        QTest::keySequence(edit, QKeySequence::Paste);
        break;
    case Path::PasteImage: {
        auto* image = new QMimeData;
        image->setImageData(QImage(4, 4, QImage::Format_RGB32));
        QApplication::clipboard()->setMimeData(image);
        QTest::keySequence(edit, QKeySequence::Paste);
        break;
    }
    case Path::MenuPaste:
        QApplication::clipboard()->setText(text);
        chooseFromContextMenu(edit, "&Paste");
        break;
    case Path::InputMethod: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
        break;
    }
    case Path::AccessibleReplace:
        accessible->replaceText(0, static_cast<int>(edit->text().size()), text);
        break;
    case Path::AccessibleInsert:
        accessible->insertText(0, text);
        break;
    case Path::AccessibleDelete:
        accessible->deleteText(0, 1);
        break;
    }
    QCOMPARE(texts(), expected);
}

// A middle click or an assistive tool can change a field while another
// window holds the focus; the change counts all the same.
void Form1Test::editWhileAnotherWindowIsActive()
{
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!form_->isActiveWindow());

    auto* days = control<QLineEdit>("Edit4");
    QVERIFY(!days->hasFocus());
    days->end(false);
    QTest::keyClick(days, '0');
    QCOMPARE(texts(), QStringList({ "1", "2", "3", "10", "100" }));
}

// A field the calculator rewrites while the user types in another keeps its
// caret where it was. (Where the caret goes in the field being typed in is
// in the shared rows, tests/behaviours.json.)
void Form1Test::otherFieldsKeepTheirCaret()
{
    tabTo(4);
    auto* month = control<QLineEdit>("Edit1");
    month->setCursorPosition(0);
    type("1050");
    QCOMPARE(month->text(), QString("38"));
    QCOMPARE(month->cursorPosition(), 0);
}

void Form1Test::chooseFromContextMenu(QWidget* edit, const QString& caption)
{
    QTimer::singleShot(0, [caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        const auto chosen = std::find_if(actions.begin(), actions.end(),
            [&caption](const QAction* action) { return action->text().startsWith(caption); });
        QVERIFY(chosen != actions.end());
        (*chosen)->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(edit, &event);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // A real platform gives the window back the keyboard as the menu closes;
    // the offscreen one keeps the closed menu as its active window.
    edit->activateWindow();
    edit->setFocus();
    QTRY_COMPARE(focused(), edit);
}

void Form1Test::undoOrRedo(QWidget* edit, QKeySequence::StandardKey key, bool byMenu)
{
    if (byMenu)
        chooseFromContextMenu(edit, key == QKeySequence::Undo ? "&Undo" : "&Redo");
    else
        QTest::keySequence(edit, key);
}

void Form1Test::undoAndRedo_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("by keys") << false;
    QTest::newRow("from the context menu") << true;
}

void Form1Test::undoAndRedo()
{
    QFETCH(bool, byMenu);
    tabTo(1);
    type("2");
    QCOMPARE(texts(), QStringList({ "2", "1", "1", "29", "100" }));
    auto* month = control("Edit1");
    undoOrRedo(month, QKeySequence::Undo, byMenu);
    QCOMPARE(texts(), QStringList({ "1", "1", "1", "1", "100" }));
    undoOrRedo(month, QKeySequence::Redo, byMenu);
    QCOMPARE(texts(), QStringList({ "2", "1", "1", "29", "100" }));
}

void Form1Test::undoRestoresAnOverlongText_data()
{
    undoAndRedo_data();
}

// Shortening a text the calculator made too long keeps the edit's undo
// history, and undo brings the long text back.
void Form1Test::undoRestoresAnOverlongText()
{
    QFETCH(bool, byMenu);
    tabTo(4);
    type("99999");
    auto* month = control<QLineEdit>("Edit1");
    month->setFocus();
    month->end(false);
    QTest::keyClick(month, Qt::Key_Backspace);
    QCOMPARE(texts(), QStringList({ "357", "2", "4", "9979", "100" }));
    undoOrRedo(month, QKeySequence::Undo, byMenu);
    QCOMPARE(texts(), QStringList({ "3572", "2", "4", "99999", "100" }));
    type("9");
    QCOMPARE(texts(), QStringList({ "3572", "2", "4", "99999", "100" }));
}

// A field reports a change only when its text changes, and once. (What a
// screen reader hears of it is checked through AT-SPI, in tests/accessibility.)
void Form1Test::onlyChangedFieldsReportAChange()
{
    std::vector<std::unique_ptr<QSignalSpy>> changes;
    for (const QString& name : editNames)
        changes.push_back(std::make_unique<QSignalSpy>(control<QLineEdit>(name), &QLineEdit::textChanged));
    tabTo(1);
    type("2"); // Month 2 makes Days 29; Week and Day stay 1
    QTest::mouseClick(control("Button1"), Qt::LeftButton);
    QCOMPARE(status(), QString(" Points:  171  Score:  171"));

    const QList<int> expected { 1, 0, 0, 1, 0 };
    for (int i = 0; i < 5; ++i)
        QVERIFY2(changes[i]->count() == expected[i], qPrintable(editNames[i]));
    QCOMPARE(changes[3]->first().first().toString(), QString("29"));
}

void Form1Test::accessibleText_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("tabbedTo");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QPoint>("selection"); // start and end
    QTest::addColumn<int>("caret");

    // Tab selects the whole text, the caret at its end.
    QTest::newRow("Map Rating reached by Tab") << 5 << true << "100" << QPoint(0, 3) << 3;
    QTest::newRow("Month with the caret inside") << 1 << false << "1" << QPoint(0, 0) << 0;
}

// What a screen reader reads of a field: its whole text as one run of
// attributes at every offset, its selection and its caret.
void Form1Test::accessibleText()
{
    QFETCH(int, field);
    QFETCH(bool, tabbedTo);
    QFETCH(QString, value);
    QFETCH(QPoint, selection);
    QFETCH(int, caret);

    auto* edit = control<QLineEdit>(editNames[field - 1]);
    if (tabbedTo) {
        tabTo(field);
    } else {
        edit->setFocus();
        edit->setCursorPosition(caret);
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
    QCOMPARE(accessible->text(QAccessible::Value), value);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), value.size());
    QCOMPARE(text->text(0, text->characterCount()), value);
    QCOMPARE(text->text(0, -1), value);
    for (int offset = 0; offset <= value.size(); ++offset) {
        int start = -1;
        int end = -1;
        QCOMPARE(text->attributes(offset, &start, &end), QString());
        QCOMPARE(QPoint(start, end), QPoint(0, value.size()));
    }
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(QPoint(start, end), selection);
    QCOMPARE(text->selectionCount(), selection.x() == selection.y() ? 0 : 1);
    QCOMPARE(text->cursorPosition(), caret);
    QVERIFY(accessible->state().editable);
}

// Enter presses Calculate only while it holds the focus, so it must not
// present itself as the window's default button then.
void Form1Test::calculateIsNotTheDefaultButton()
{
    QCOMPARE(focused(), control("Button1"));
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(control("Button1"));
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QString("Calculate"));
    QVERIFY(!button->state().defaultButton);
    QVERIFY(button->state().focused);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(status(), QString(" Points:  199  Score:  199"));
}

void Form1Test::announcements_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("said");

    for (const QJsonValue row : shared()["announcements"].toArray()) {
        QStringList said;
        for (const QJsonValue text : row["said"].toArray())
            said << text.toString();
        QTest::newRow(qPrintable(row["name"].toString()))
            << row["field"].toInt() << row["type"].toString() << row["then"].toString() << said;
    }
}

// What the calculator wrote besides the field being typed in is announced
// once after the typing, or at once when the focus leaves the field, and so
// is the result of Calculate, or why there is none. Each announcement is said
// once, by one means: a polite announcement event where Qt has one (6.8), a
// notification of its own before.
void Form1Test::announcements()
{
    QFETCH(int, field);
    QFETCH(QString, keys);
    QFETCH(QString, then);
    QFETCH(QStringList, said);

    tabTo(field);
    const Announced announced;
    type(keys);
    if (then == "tab")
        QTest::keyClick(focused(), Qt::Key_Tab);
    else if (then == "backtab")
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    else if (then == "calculate")
        QTest::mouseClick(control("Button1"), Qt::LeftButton);
    if (!then.isEmpty())
        QCOMPARE(announced.texts(), said);
    // Longer than the pause the window waits for.
    QTest::qWait(700);
    QCOMPARE(announced.texts(), said);
}

void Form1Test::enterAndEscapeDoNothing()
{
    tabTo(4);
    type("5");
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape })
        QTest::keyClick(focused(), key);
    QCOMPARE(status(), QString());
    QVERIFY(form_->isVisible());
    QCOMPARE(focused(), control("Edit4"));
    QCOMPARE(texts(), QStringList({ "1", "1", "5", "5", "100" }));
}

// Where Qt leaves the menu bar holding the keyboard after the menu closes,
// one Escape gives the focus back. (That the menu opens again after it is
// seen on a real X server, in tests/accessibility: the offscreen platform
// keeps the closed menu as its active window.)
void Form1Test::oneEscapeLeavesTheMenu()
{
    tabTo(4);
    QTest::keyClick(focused(), Qt::Key_F, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_COMPARE(form_->focusWidget(), control("Edit4"));
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!form_->menuBar()->activeAction());
}

void Form1Test::closingEndsTheProgram_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("File, Exit by keys") << true;
    QTest::newRow("close box") << false;
}

void Form1Test::closingEndsTheProgram()
{
    QFETCH(bool, byMenu);

    QTimer::singleShot(0, form_.get(), [this, byMenu] {
        if (byMenu) {
            QTest::keyClick(focused(), Qt::Key_F, Qt::AltModifier);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu->title(), QString("&File"));
            QTest::keyClick(menu, Qt::Key_X);
        } else {
            // What the window manager's close box asks for.
            form_->windowHandle()->close();
        }
    });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form_->isVisible());
}

int main(int argc, char* argv[])
{
    return RunHeadless<Form1Test>(argc, argv);
}

#include "Unit1_test.moc"
