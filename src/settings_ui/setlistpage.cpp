/*
 * Base of the settings pages built around one set list: the constructor puts the list, which takes
 * all spare height, above a row of buttons that subclasses fill through addButton, and sorts the
 * list by any header clicked. The page refers to the caller's working sets, which must outlive it.
 */
#include "setlistpage.h"

#include "dialoghelpers.h"
#include "fontscale.h"
#include "messageboxservice.h"
#include "setlists.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

SetListPage::SetListPage(QList<SyncSet> &workingSets, const QString &iconPath, const QString &description,
                         const QString &listName, const QStringList &headers, QWidget *parent)
    : SettingsPage(iconPath, description, parent), m_workingSets(workingSets),
      m_list(createSetList(listName, headers, this)), m_buttons(new QHBoxLayout)
{
    // The stretch goes in first, so every button added later lines up at the right.
    m_buttons->addStretch(1);
    body()->addWidget(m_list, 1);
    body()->addLayout(m_buttons);
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortListView(m_list, column); });
}

QPushButton *SetListPage::addButton(const QString &name, const QString &text)
{
    auto *button = createDialogButton(name, text, this);
    // The minimum width grows with the button's font, so the buttons keep one width as the text
    // size changes.
    button->setMinimumWidth(FontScale(button).x(120));
    m_buttons->addWidget(button);
    return button;
}

int SetListPage::rowCount() const
{
    return m_list->topLevelItemCount();
}

int SetListPage::targetSet() const
{
    // Only an empty list warns the user; a list with rows but no selection returns -1 silently
    // through selectedSetIndex.
    if (m_list->topLevelItemCount() == 0) {
        showMessage(QStringLiteral("No sets in list."));
        return -1;
    }
    const int index = selectedSetIndex(m_list);
    // A row whose stored position lies past the working sets also gives -1, so any non-negative
    // result indexes workingSets().
    return index < m_workingSets.size() ? index : -1;
}
