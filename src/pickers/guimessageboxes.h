#pragma once

#include "messageboxservice.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// Message boxes titled "Folvex". A call from another thread is carried to the GUI thread
// and waits there for the user's answer.
class GuiMessageBoxes : public QObject, public MessageBoxService
{
    Q_OBJECT
public:
    explicit GuiMessageBoxes(QObject *parent = nullptr);
    MessageAnswer show(const QString &text, MessageIcon icon, MessageButtons buttons) override;
    MessageAnswer showWithDetails(const QString &text, const QString &details, MessageIcon icon,
                                  MessageButtons buttons) override;

    // The window the boxes belong to; none gives boxes of their own.
    void setParentWindow(QWidget *window);

private:
    MessageAnswer showHere(const QString &text, MessageIcon icon, MessageButtons buttons,
                           const QString &details = QString());

    QPointer<QWidget> m_parentWindow;
};
