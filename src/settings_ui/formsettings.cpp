/*
 * Builds the main settings window: a tab widget of six pages above OK and Cancel, working on a
 * copy of gSyncSets held in m_workingSets. The sets, revisions and filters pages receive that copy
 * by reference at construction, so an edit on one of them shows on the others, and gSyncSets is
 * only replaced on OK. loadSettings fills every page from gSettings and the copy; switchPage keeps
 * only the page on show enabled and redraws its list. accept runs its checks in order (timing
 * boxes, empty set list, shared destination files) before anything is written, then copies the
 * pages into gSettings and gSyncSets, saves each setting and the sets, and emits syncStateChanged.
 */
#include "formsettings.h"

#include "dialoghelpers.h"
#include "fontscale.h"
#include "globals.h"
#include "helpviewer.h"
#include "keypreview.h"
#include "messageboxservice.h"
#include "outersize.h"
#include "pagefilters.h"
#include "pagemaincontrol.h"
#include "pagerevisions.h"
#include "pagesets.h"
#include "pagetiming.h"
#include "pagewarnings.h"
#include "settingsrecord.h"
#include "settingsstore.h"
#include "shareddestinations.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPageCount = 6;
// The outer size, frame included, that shows the tab strip and the two buttons.
constexpr QSize kOuterSize(591, 401);
// Tab position of the Timing page, the fifth tab added in the constructor.
constexpr int kTimingPage = 4;
// Help context numbers of the pages follow on from this one: 6 for the first tab.
constexpr qint32 kHelpContextBeforeFirstPage = 5;

} // namespace

formSettings::formSettings(QWidget *parent)
    : QDialog(parent), m_tabStrip(new QTabWidget(this)), m_pageMain(new PageMainControl),
      m_pageSets(new PageSets(m_workingSets)), m_pageRevisions(new PageRevisions(m_workingSets)),
      m_pageFilters(new PageFilters(m_workingSets)), m_pageTiming(new PageTiming),
      m_pageWarnings(new PageWarnings)
{
    setObjectName(QStringLiteral("formSettings"));
    setWindowTitle(QStringLiteral("Folvex Settings"));
    removeCloseCommand(this);

    m_tabStrip->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip->addTab(m_pageMain, QStringLiteral("Main Control"));
    m_tabStrip->addTab(m_pageSets, QStringLiteral("Sources and Destinations"));
    m_tabStrip->addTab(m_pageRevisions, QStringLiteral("Revisions"));
    m_tabStrip->addTab(m_pageFilters, QStringLiteral("Filters"));
    m_tabStrip->addTab(m_pageTiming, QStringLiteral("Timing"));
    m_tabStrip->addTab(m_pageWarnings, QStringLiteral("Warnings"));
    // Each page gets an "index" property equal to its tab position and starts disabled; the
    // switchPage call at the end of loadSettings enables the one on show.
    for (int page = 0; page < kPageCount; ++page) {
        m_tabStrip->widget(page)->setProperty("index", page);
        m_tabStrip->widget(page)->setEnabled(false);
    }

    auto *cmdOK = createDialogButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    auto *cmdCancel = createDialogButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(m_tabStrip, 1);
    layout->addLayout(okCancelRow(cmdOK, cmdCancel));
    scaleLayoutsToFont(this);
    keepOuterSize(this, kOuterSize);

    connect(cmdOK, &QPushButton::clicked, this, &formSettings::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &formSettings::reject);
    connect(m_tabStrip, &QTabWidget::currentChanged, this, &formSettings::switchPage);
    // The preview sees keys before the focused control: F1, Ctrl+Tab and Enter are handled there
    // (see previewKey).
    installKeyPreview(this, [this](QKeyEvent *key) { return previewKey(key); });

    // Called last, once the pages and the currentChanged connection exist, so its switchPage call
    // can enable the first page.
    loadSettings();
}

void formSettings::loadSettings()
{
    m_pageMain->showEnabled(gSettings.enabled);
    m_pageMain->showChangedOnly(gSettings.copyChangedOnly);
    m_pageTiming->showTiming(gSettings.timing);
    m_pageWarnings->showWarnings(gSettings);
    // A copy: page edits reach gSyncSets only through accept, and Cancel drops them.
    m_workingSets = gSyncSets;
    // This covers every tree widget below the dialog, including those inside the pages.
    for (QTreeWidget *list : findChildren<QTreeWidget *>())
        setListViewStyle(list);
    redrawLstSD();
    redrawLstFilter();
    redrawLstRev();
    m_pageTiming->applyTimingChoice();
    switchPage();
}

void formSettings::showPage(int page)
{
    m_tabStrip->setCurrentIndex(page);
}

void formSettings::redrawLstSD()
{
    m_pageSets->redrawLstSD();
}

void formSettings::redrawLstRev()
{
    m_pageRevisions->redrawLstRev();
}

void formSettings::redrawLstFilter()
{
    m_pageFilters->redrawLstFilter();
}

void formSettings::AddNewSet(const QString &source, const QString &destination)
{
    m_pageSets->AddNewSet(source, destination);
}

void formSettings::timingdisableRecursiveSpecified(bool disableRecursive)
{
    m_pageTiming->timingdisableRecursiveSpecified(disableRecursive);
}

void formSettings::switchPage()
{
    const int selected = m_tabStrip->currentIndex();
    QWidget *shown = m_tabStrip->widget(selected);
    shown->setEnabled(true);
    // On the first call the shown page is already the current one, so no page is disabled.
    if (selected != m_currentPage) {
        m_tabStrip->widget(m_currentPage)->setEnabled(false);
        m_currentPage = selected;
    }
    // The list is redrawn each time its page is shown, because another page may have changed the
    // shared working copy in the meantime.
    if (shown == m_pageSets)
        redrawLstSD();
    else if (shown == m_pageRevisions)
        redrawLstRev();
    else if (shown == m_pageFilters)
        redrawLstFilter();
}

bool formSettings::previewKey(QKeyEvent *key)
{
    // One-based position of the current tab, so the help number for F1 on the Timing tab (index 4)
    // is 5 + 5 = 10.
    const int selected = m_tabStrip->currentIndex() + 1;
    if (key->key() == Qt::Key_F1) {
        showHelp(this, kHelpContextBeforeFirstPage + selected);
        return true;
    }
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && (key->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Shift+Tab may arrive either as Backtab or as Tab with Shift, so both are read as
        // going backwards.
        const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        // Backwards from the first tab (selected 1) wraps to index 5; otherwise selected - 2 is
        // the previous index. Forwards, selected % 6 is the next index, and from the last tab
        // (selected 6) it wraps to 0.
        if (backwards)
            m_tabStrip->setCurrentIndex(selected == 1 ? kPageCount - 1 : selected - 2);
        else
            m_tabStrip->setCurrentIndex(selected % kPageCount);
        return true;
    }
    // Enter presses a focused button only: OK is not the dialog's default button.
    if (isEnterKey(key)) {
        clickFocusedButton(this);
        return true;
    }
    return false;
}

// The index change runs switchPage, which enables the Timing page before focusBox is called; a
// disabled page could not take the focus.
bool formSettings::timingIsUsable()
{
    QLineEdit *box = m_pageTiming->invalidBox();
    if (!box)
        return true;
    showMessage(m_pageTiming->invalidBoxMessage(box));
    m_tabStrip->setCurrentIndex(kTimingPage);
    m_pageTiming->focusBox(box);
    return false;
}

// Two sets that copy to one file replace each other's copy on every run; the run copies
// such a file for the first of them only. The user hears of it before saving, and may go
// back and change the sets.
bool formSettings::sharedDestinationsAccepted(const QList<SyncSet> &sets)
{
    const QList<SharedDestination> shared = findSharedDestinations(sets);
    if (shared.isEmpty())
        return true;
    QString pairs;
    for (const SharedDestination &pair : shared)
        pairs +=
            QStringLiteral("Sets %1 and %2: [%3]\r\n").arg(pair.firstSet).arg(pair.secondSet).arg(pair.file);
    return askYesNo(QStringLiteral("Some synchronization sets copy to the same destination file:\r\n\r\n") +
                        pairs +
                        QStringLiteral("\r\nEach such file is copied for the first of its sets only; a run "
                                       "reports the other copies as failed. Save the sets anyway?"),
                    MessageIcon::Warning);
}

void formSettings::accept()
{
    if (!timingIsUsable())
        return;
    // An empty set list is only questioned when synchronizing is switched on.
    if (m_pageSets->rowCount() == 0 && m_pageMain->isEnabledChosen() &&
        !askYesNo(
            QStringLiteral("There are no synchronization sets specified. Are you sure you wish to continue?"),
            MessageIcon::Question))
        return;
    if (!sharedDestinationsAccepted(m_workingSets))
        return;

    // From here on nothing is refused: every check above returns before gSettings or gSyncSets are
    // touched.
    gSettings.enabled = m_pageMain->isEnabledChosen();
    gSyncSets = m_workingSets;
    gSettings.timing = m_pageTiming->timing();
    m_pageWarnings->takeWarnings(gSettings);
    gSettings.copyChangedOnly = m_pageMain->isChangedOnlyChosen();

    // Counts and time parts are stored as qint32 values; each setting goes under its own short
    // key.
    saveSetting(QStringLiteral("folvexe"), gSettings.enabled);
    saveSetting(QStringLiteral("timrecb"), gSettings.timing.recursive);
    saveSetting(QStringLiteral("timrecm"), qint32(gSettings.timing.recursiveMinutes));
    saveSetting(QStringLiteral("timsped"), qint32(gSettings.timing.specified.day));
    saveSetting(QStringLiteral("timspeh"), qint32(gSettings.timing.specified.hour));
    saveSetting(QStringLiteral("timspem"), qint32(gSettings.timing.specified.minute));
    saveSetting(QStringLiteral("timdriv"), gSettings.timing.onDriveConnected);
    saveSetting(QStringLiteral("ward404"), gSettings.warnDestinationNotFound);
    saveSetting(QStringLiteral("wardful"), gSettings.warnDestinationFull);
    saveSetting(QStringLiteral("wars404"), gSettings.warnSourceNotFound);
    saveSetting(QStringLiteral("chgonly"), gSettings.copyChangedOnly);

    // A nonzero result from saveSyncSets counts as an error. By then gSettings, gSyncSets and the
    // single settings have already been written, so No only keeps the dialog open.
    if (saveSyncSets(m_workingSets) != 0 &&
        !askYesNo(
            QStringLiteral("An error occured while Folvex was saving the synchronization set data. This data "
                           "may not have been saved correctly. Continue?"),
            MessageIcon::Warning))
        return;

    // Sent before the dialog closes, with the enabled state just saved.
    emit syncStateChanged(gSettings.enabled);
    QDialog::accept();
}
