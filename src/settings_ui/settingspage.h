#pragma once

#include <QFrame>

class QVBoxLayout;

// One page of the settings dialog: an icon and a one-line description at the top, the
// page's own controls below.
class SettingsPage : public QFrame
{
public:
    SettingsPage(const QString &iconPath, const QString &description, QWidget *parent = nullptr);

protected:
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};
