#pragma once

#include "settingspage.h"
#include "syncset.h"

#include <QList>

class QHBoxLayout;
class QPushButton;
class QTreeWidget;

// A settings page built around one list of the working sets, with its buttons below it.
// The list sorts by a clicked column header.
class SetListPage : public SettingsPage
{
public:
    int rowCount() const;

protected:
    SetListPage(QList<SyncSet> &workingSets, const QString &iconPath, const QString &description,
                const QString &listName, const QStringList &headers, QWidget *parent);

    QList<SyncSet> &workingSets() const { return m_workingSets; }
    QTreeWidget *list() const { return m_list; }
    QPushButton *addButton(const QString &name, const QString &text);

    // The position of the set the selected row shows. -1 when there is none: an empty list
    // has then told the user "No sets in list.", a list without a selected row does nothing.
    int targetSet() const;

private:
    QList<SyncSet> &m_workingSets;
    QTreeWidget *m_list;
    QHBoxLayout *m_buttons;
};
