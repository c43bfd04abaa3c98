#include "Unit1.h"

#include "window/Accessible.h"
#include "window/Announcement.h"
#include "window/FieldEdit.h"
#include "window/FrameExtents.h"
#include "window/KeyOrder.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <optional>

namespace {

// The face asked for where it is installed. Neither comes with a Linux
// desktop, and DejaVu Sans (fonts-dejavu-core) is always there and close to
// Verdana in width. Asking for a face that is missing would have fontconfig
// work out a whole list of fallbacks for it at start-up.
QFont pixelFont(const QStringList& installed, const QString& family, bool bold)
{
    QFont font(installed.contains(family) ? family : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

QLabel* addLabel(
    QWidget* client, const char* name, const char* caption, const QRect& geometry, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(QString::fromLatin1(caption), client);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    // Lets screen readers name the edit after its caption.
    label->setBuddy(buddy);
    return label;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    installAccessibility();
    const QStringList installed = QFontDatabase::families();

    // A plain window rather than Qt::Tool: window managers leave utility
    // windows out of the task bar, and the program must show up there.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Orvelin Rating Calc"));
    setFont(pixelFont(installed, QStringLiteral("MS Sans Serif"), false));
    // A top-level window is painted in the window colour unless it fills
    // its own background.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // The menu is part of the window's fixed layout, also on desktops that
    // would move it to a global menu bar.
    menuBar()->setNativeMenuBar(false);
    auto* File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    auto* Exit1 = File1->addAction(QStringLiteral("E&xit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    File1->installEventFilter(this);
    // Shortcuts wait for the keys typed before them while a screen reader
    // holds keys back.
    qApp->installEventFilter(new KeyOrder(this));

    // The controls sit at fixed pixel positions in a 266 x 104 area between
    // the menu and the 19 pixel status bar.
    auto* client = new QWidget(this);
    client->setFixedSize(266, 104);
    // Labels, edits and the button take their font from here.
    client->setFont(pixelFont(installed, QStringLiteral("Verdana"), true));
    setCentralWidget(client);

    auto* Button1 = new QPushButton(QStringLiteral("Calculate"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 72, 249, 25);
    // Enter presses the button while it holds the focus, as Space does. A
    // main window has no default button, so Enter in a field never reaches it.
    Button1->setAutoDefault(true);
    heardPause_.setSingleShot(true);
    heardPause_.setInterval(calc::AnnouncePauseMs);
    connect(&heardPause_, &QTimer::timeout, this, &TForm1::announceEdits);
    connect(Button1, &QPushButton::clicked, this, [this] {
        heardPause_.stop();
        const std::string result = session_.calculate();
        showState();
        Announcement::make(centralWidget(), QString::fromStdString(result));
    });
    // Qt tells of a new focus before it tells screen readers.
    focusWatch_ = connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });

    edits_ = { {
        { nullptr, &session_.field(0) },
        { nullptr, &session_.field(1) },
        { nullptr, &session_.field(2) },
        { nullptr, &session_.field(3) },
        { nullptr, &session_.field(4) },
    } };
    addEdit(client, 0, "Edit1", { 8, 24, 41, 19 });
    addEdit(client, 1, "Edit2", { 56, 24, 41, 19 });
    addEdit(client, 2, "Edit3", { 104, 24, 41, 19 });
    addEdit(client, 3, "Edit4", { 192, 24, 65, 19 });
    addEdit(client, 4, "Edit5", { 105, 48, 41, 19 });

    addLabel(client, "Label1", "Month", { 8, 8, 39, 13 }, edits_[0].edit);
    addLabel(client, "Label2", "Week", { 56, 8, 36, 13 }, edits_[1].edit);
    addLabel(client, "Label3", "Day", { 104, 8, 25, 13 }, edits_[2].edit);
    addLabel(client, "Label4", "Days", { 192, 8, 32, 13 }, edits_[3].edit);
    // The caption's colon is punctuation, not part of the field's name;
    // screen readers name the edit after the label it is related to.
    addLabel(client, "Label5", "Map Rating:", { 8, 50, 89, 13 }, edits_[4].edit)
        ->setAccessibleName(QStringLiteral("Map Rating"));
    addLabel(client, "Label6", "%", { 152, 50, 14, 13 });

    QWidget::setTabOrder(Button1, edits_[0].edit);
    for (std::size_t i = 1; i < edits_.size(); ++i)
        QWidget::setTabOrder(edits_[i - 1].edit, edits_[i].edit);

    auto* StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(19);
    // A label rather than showMessage(), so that screen readers can read it.
    statusText_ = new QLabel(StatusBar1);
    statusText_->setObjectName(QStringLiteral("StatusText"));
    statusText_->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(statusText_, 1);
    setStatusBar(StatusBar1);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The size is fixed now rather than when the window is first shown, as
    // the native window is created with the size the window has then. Window
    // managers on a busy machine were seen to give the window its created
    // size for good (fluxbox) or for a moment (metacity), as if its resize
    // before it mapped had not reached them.
    layout()->activate();

    // The edits start empty, so this puts the initial texts in place; they
    // are the calculator's own writes, so no handler runs for them.
    showState();
}

TForm1::~TForm1()
{
    // The focus leaves the edits while QWidget's destructor takes them down,
    // after this class's members are gone: too late to be told.
    disconnect(focusWatch_);
}

void TForm1::showEvent(QShowEvent* event)
{
    // Placed when first shown rather than when built: by then the platform
    // window exists and its frame counts in the size being centred.
    if (!placed_) {
        placed_ = true;
        const QRect client = geometry();
        const QRect outer = frameGeometry();
        centreOnDesktop(QMargins(client.left() - outer.left(), client.top() - outer.top(),
            outer.right() - client.right(), outer.bottom() - client.bottom()));
        // Qt 6.4 learns the X11 frame only when the window is moved or
        // resized after the window manager has framed it, so the frame above
        // lacks the title bar; the window manager tells its frame itself.
        // A frame the window manager changes later (fluxbox 1.3.7 does at
        // once, as it settles the frame of a window of fixed size) centres
        // the window again.
        whenX11FrameKnown(*this, [this](const QMargins& extents) {
            const qreal ratio = devicePixelRatio();
            const auto logical = [ratio](int pixels) { return qRound(pixels / ratio); };
            centreOnDesktop(QMargins(logical(extents.left()), logical(extents.top()),
                logical(extents.right()), logical(extents.bottom())));
        });
    }
    QMainWindow::showEvent(event);
}

FieldEdit* TForm1::addEdit(QWidget* client, std::size_t index, const char* name, const QRect& geometry)
{
    auto* edit = new FieldEdit(edits_[index].field->maxLength(), client);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    edit->setAccessibleName(QString::fromLatin1(
        calc::FieldNames[index].data(), static_cast<qsizetype>(calc::FieldNames[index].size())));
    edits_[index].edit = edit;
    connect(edit, &FieldEdit::userEdited, this,
        [this, edit, index](const QString& text) { userEdited(edit, index, text); });
    return edit;
}

void TForm1::userEdited(FieldEdit* edit, std::size_t index, const QString& text)
{
    // Bytes that are not ASCII are simply not a number to the state.
    const QByteArray bytes = text.toUtf8();
    const std::string_view typed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    Announcement::make(centralWidget(), QString::fromStdString(session_.edit(index, typed)));
    showState(edit);
    heardPause_.start();
}

void TForm1::announceEdits()
{
    Announcement::make(centralWidget(), QString::fromStdString(session_.pauseEnded()));
}

void TForm1::focusChanged(QWidget* now)
{
    if (!session_.pausePending())
        return;
    heardPause_.stop();
    std::optional<std::size_t> reached;
    for (std::size_t i = 0; i < edits_.size(); ++i)
        if (edits_[i].edit == now)
            reached = i;
    Announcement::make(centralWidget(), QString::fromStdString(session_.focusMoved(reached)));
}

void TForm1::showState(const FieldEdit* editing)
{
    for (const auto& [edit, field] : edits_)
        edit->showWritten(QString::fromUtf8(field->text()), edit == editing);
    statusText_->setText(QString::fromUtf8(session_.state().StatusLine));
}

void TForm1::centreOnDesktop(const QMargins& frame)
{
    const QRect desktop = screen()->virtualGeometry();
    // The size the layout fixes, not geometry(): that is what the window
    // system last reported, and metacity on a busy machine was seen to give
    // the window the size it was created with (640 x 480) for a moment before
    // it read the window's size hints.
    const QSize client = minimumSize();
    const QSize outer = client.grownBy(frame);
    const QPoint topLeft(std::max(0, (desktop.width() - outer.width()) / 2),
        std::max(0, (desktop.height() - outer.height()) / 2));
    setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), client));
}

// Escape closes the File menu and, where Qt would leave the menu bar
// holding the keyboard until a second Escape, hands the focus back to the
// control that had it: one key, as in a native menu, and a screen reader
// hears that control again instead of "File".
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        QMenuBar* bar = menuBar();
        QMetaObject::invokeMethod(
            bar,
            [bar] {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(bar, &escape);
            },
            Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Exit1Click()
{
    close();
}
