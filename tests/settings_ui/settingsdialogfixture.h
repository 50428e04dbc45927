#pragma once

#include "formsettings.h"
#include "globals.h"
#include "scriptedmessageboxes.h"
#include "settingsrecord.h"
#include "settingstesting.h"
#include "tempconfig.h"

#include <QPushButton>
#include <QTabWidget>

// A settings dialog over a fresh configuration, with message boxes answered from a script
// and a tree of real files to name as sources.
class SettingsDialogFixture
{
protected:
    void setUpFixture()
    {
        m_config.reset(new TempConfig);
        m_boxes.reset(new ScriptedMessageBoxes);
        m_tree.reset(new SourceTree);
    }

    // Automatic synchronization on, every 15 minutes (Wednesday 9:05 as the specified time),
    // all warnings but the full disk, and two sets: a folder with revisions and exclusion
    // filters, and a file.
    void storeSampleSettings()
    {
        gSettings.enabled = true;
        gSettings.timing.recursive = true;
        gSettings.timing.recursiveMinutes = 15;
        gSettings.timing.specified = {3, 9, 5};
        gSettings.warnDestinationNotFound = true;
        gSettings.warnDestinationFull = false;
        gSettings.warnSourceNotFound = true;
        SyncSet first = makeSet(1, m_tree->path("docs/"), "/backup/docs/");
        first.saveRevisions = true;
        first.exclusionFilters = QStringList{"*.tmp", "*.bak"};
        gSyncSets = {first, makeSet(2, m_tree->path("single.txt"), "/backup/single.txt")};
    }

    void tearDownFixture()
    {
        m_dialog.reset();
        m_tree.reset();
        m_boxes.reset();
        m_config.reset();
    }

    // Opens the dialog on gSyncSets and switches to a page.
    void openDialog(int page)
    {
        m_dialog.reset(new formSettings);
        m_dialog->show();
        if (!QTest::qWaitForWindowExposed(m_dialog.get()))
            qFatal("the settings dialog was not shown");
        control<QTabWidget>(m_dialog.get(), "TabStrip1")->setCurrentIndex(page);
    }

    QPushButton *button(const QString &name) const { return control<QPushButton>(m_dialog.get(), name); }
    QTreeWidget *list(const QString &name) const { return control<QTreeWidget>(m_dialog.get(), name); }

    QScopedPointer<TempConfig> m_config;
    QScopedPointer<ScriptedMessageBoxes> m_boxes;
    QScopedPointer<SourceTree> m_tree;
    QScopedPointer<formSettings> m_dialog;
};
