#include "guimessageboxes.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace {

// Only a plain window or dialog that the user sees can own a box: not a menu, and not the
// splash window, which closes by itself and would take the box with it.
bool canOwnBoxes(const QWidget *window)
{
    if (!window || !window->isVisible() || window->isMinimized())
        return false;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// outer moved the least that puts it inside room, or to room's top left corner where it is
// larger.
QRect placedInside(QRect outer, const QRect &room)
{
    outer.moveLeft(qBound(room.left(), outer.left(), qMax(room.left(), room.right() - outer.width() + 1)));
    outer.moveTop(qBound(room.top(), outer.top(), qMax(room.top(), room.bottom() - outer.height() + 1)));
    return outer;
}

// A box that stands centred over its owner, frame over frame. Qt centres a dialog before the
// window manager has told the frame's size, and on X11 lands it a title bar's height too high.
// Here the box is placed once its own size is known and before it is mapped, taking the
// owner's frame as the measure of its own.
class OwnedMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        roomForDetails();
        const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (owner && owner->windowHandle())
            centreOver(owner);
    }

    bool event(QEvent *event) override
    {
        const bool handled = QMessageBox::event(event);
        // Unfolding or folding the details asks for a new layout, after which the box has fixed
        // its size anew.
        if (event->type() == QEvent::LayoutRequest)
            roomForDetails();
        return handled;
    }

private:
    // A long list of failures gets room for a good many of its lines, and the box can be made
    // larger to see more; QMessageBox alone would show them in a strip of a few lines.
    void roomForDetails()
    {
        auto *details = findChild<QTextEdit *>();
        if (!details || !details->isVisible())
            return;
        const QFontMetrics metrics(details->font());
        QSize wanted(metrics.averageCharWidth() * kDetailsColumns, metrics.lineSpacing() * kDetailsLines);
        // On a small screen at a large font the list shows fewer columns and lines, and the box
        // stays on the screen whole.
        const QScreen *shownOn = screen();
        if (shownOn) {
            const QMargins margins = layout()->contentsMargins();
            const QSize besideList(margins.left() + margins.right(),
                                   minimumSizeHint().height() - details->minimumHeight());
            wanted = wanted.boundedTo(shownOn->availableGeometry().size() * 9 / 10 - besideList);
        }
        details->setMinimumSize(wanted);
        // QMessageBox fixes the list's height at 100 pixels. Held to that, the layout would
        // centre a 100-pixel slot in the list's room while the minimum makes the list taller:
        // an empty band above it and its end cut off below.
        details->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        details->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // QMessageBox has just fixed its size without that room; the minimum makes it larger.
        setMinimumSize(minimumSizeHint().expandedTo(QSize(wanted.width(), 0)));
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setSizeGripEnabled(true);
        // Grown to the right and down from where it stood, it may reach past the screen's edge.
        if (shownOn && windowHandle()) {
            const QMargins frame = windowHandle()->frameMargins();
            const QRect outer = geometry().marginsAdded(frame);
            const QRect inside = placedInside(outer, shownOn->availableGeometry());
            if (inside != outer)
                setGeometry(inside.marginsRemoved(frame));
        }
    }

    static constexpr int kDetailsColumns = 80;
    static constexpr int kDetailsLines = 15;

    void centreOver(const QWidget *owner)
    {
        const QMargins frame = owner->windowHandle()->frameMargins();
        const QRect ownerOuter = owner->frameGeometry();
        QRect outer(QPoint(), size().grownBy(frame));
        outer.moveCenter(ownerOuter.center());
        if (const QScreen *screen = owner->screen())
            outer = placedInside(outer, screen->availableGeometry());
        setGeometry(outer.marginsRemoved(frame));
    }
};

void setBoxIcon(QMessageBox &box, MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    }
}

const QString kActionButtonName = QStringLiteral("cmdBoxAction");

// The box's button beside OK: the latest text's, or none.
void setBoxAction(QMessageBox &box, const BoxAction &action)
{
    if (auto *earlier = box.findChild<QPushButton *>(kActionButtonName)) {
        box.removeButton(earlier);
        earlier->deleteLater();
    }
    if (action.caption.isEmpty())
        return;
    QPushButton *button = box.addButton(action.caption, QMessageBox::ActionRole);
    button->setObjectName(kActionButtonName);
    // The box closes on any of its buttons; the action comes once it has.
    QObject::connect(button, &QPushButton::clicked, &box, [run = action.run] {
        if (run)
            QTimer::singleShot(0, run);
    });
}

} // namespace

GuiMessageBoxes::GuiMessageBoxes(QObject *parent) : QObject(parent)
{}

void GuiMessageBoxes::setParentWindow(QWidget *window)
{
    m_parentWindow = window;
}

QWidget *GuiMessageBoxes::ownerWindow() const
{
    // A modal dialog comes first: a box behind it could not be answered.
    for (QWidget *candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (candidate && canOwnBoxes(candidate->window()))
            return candidate->window();
    }
    return canOwnBoxes(m_parentWindow) ? m_parentWindow.data() : nullptr;
}

MessageAnswer GuiMessageBoxes::show(const QString &text, MessageIcon icon, MessageButtons buttons)
{
    return showWithDetails(text, QString(), icon, buttons);
}

MessageAnswer GuiMessageBoxes::showWithDetails(const QString &text, const QString &details, MessageIcon icon,
                                               MessageButtons buttons)
{
    if (QThread::currentThread() == thread())
        return showHere(text, icon, buttons, details);
    MessageAnswer answer = MessageAnswer::No;
    QMetaObject::invokeMethod(
        this, [&] { answer = showHere(text, icon, buttons, details); }, Qt::BlockingQueuedConnection);
    return answer;
}

void GuiMessageBoxes::withdraw(const QString &text)
{
    for (const QPointer<QMessageBox> &box : std::as_const(m_openBoxes)) {
        if (box && box->text() == text)
            box->reject();
    }
}

void GuiMessageBoxes::showWithoutWaiting(const QString &key, const QString &text, const QString &details,
                                         MessageIcon icon, const BoxAction &action)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [=, this] { showWithoutWaiting(key, text, details, icon, action); }, Qt::QueuedConnection);
        return;
    }
    QPointer<QMessageBox> &box = m_boxesByKey[key];
    if (!box) {
        // A window of its own, owned by none: a dialog that closes would take it along, and a
        // window manager minimizes the boxes of a window with it, where this one would be lost
        // once the window hides into the notification area.
        box = new OwnedMessageBox(nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Before the flags: QMessageBox makes itself a dialog again here.
        box->setWindowModality(Qt::NonModal);
        box->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint);
        box->setWindowTitle(QStringLiteral("Folvex"));
        box->setStandardButtons(QMessageBox::Ok);
    }
    setBoxIcon(*box, icon);
    box->setText(text);
    box->setDetailedText(details);
    setBoxAction(*box, action);
    // The title bar's close button, Escape and the program's exit close it as OK does. Beside
    // an action button QMessageBox finds no button for them and refuses to close, which would
    // also keep the program from ending.
    box->setEscapeButton(box->button(QMessageBox::Ok));
    box->show();
    box->raise();
}

bool GuiMessageBoxes::isOpen(const QString &key) const
{
    const QPointer<QMessageBox> box = m_boxesByKey.value(key);
    return box && box->isVisible();
}

MessageAnswer GuiMessageBoxes::showHere(const QString &text, MessageIcon icon, MessageButtons buttons,
                                        const QString &details)
{
    // On the heap: the owner may go while the box is open, and takes the box with it.
    QPointer<QMessageBox> box = new OwnedMessageBox(ownerWindow());
    box->setWindowTitle(QStringLiteral("Folvex"));
    box->setText(text);
    if (!details.isEmpty())
        box->setDetailedText(details);
    setBoxIcon(*box, icon);
    if (buttons == MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    m_openBoxes.append(box);
    const int result = box->exec();
    m_openBoxes.removeAll(box);
    delete box.data();
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}
