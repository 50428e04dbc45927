#include "guimessageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

GuiMessageBoxes::GuiMessageBoxes(QObject *parent) : QObject(parent)
{}

void GuiMessageBoxes::setParentWindow(QWidget *window)
{
    m_parentWindow = window;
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

MessageAnswer GuiMessageBoxes::showHere(const QString &text, MessageIcon icon, MessageButtons buttons,
                                        const QString &details)
{
    QMessageBox box(m_parentWindow);
    box.setWindowTitle(QStringLiteral("Folvex"));
    box.setText(text);
    if (!details.isEmpty())
        box.setDetailedText(details);
    switch (icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}
