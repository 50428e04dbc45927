#pragma once

#include "syncset.h"

#include <QDialog>
#include <QList>

class PageFilters;
class PageMainControl;
class PageRevisions;
class PageSets;
class PageTiming;
class PageWarnings;
class QTabWidget;

// The settings dialog: automatic synchronization on or off, the sets with their revisions
// and filters, the timing and the warnings. Its pages edit a copy of the sets; only OK
// writes anything back.
class formSettings : public QDialog
{
    Q_OBJECT

public:
    explicit formSettings(QWidget *parent = nullptr);

    // The page of "Sources and Destinations".
    static constexpr int SetsPage = 1;
    // Shows the page at position page (0 to 5), as a click on its tab does.
    void showPage(int page);

    const QList<SyncSet> &workingSets() const { return m_workingSets; }
    // The position (0 to 5) of the page shown.
    int currentPage() const { return m_currentPage; }

    void redrawLstSD();
    void redrawLstRev();
    void redrawLstFilter();
    void AddNewSet(const QString &source, const QString &destination);
    void timingdisableRecursiveSpecified(bool disableRecursive);

signals:
    // OK tells the main window whether automatic synchronization is now enabled.
    void syncStateChanged(bool enabled);

public slots:
    // OK: refused while a timing box holds no usable number; otherwise writes everything back.
    void accept() override;

private:
    void loadSettings();
    void switchPage();
    bool previewKey(QKeyEvent *key);
    bool timingIsUsable();
    static bool sharedDestinationsAccepted(const QList<SyncSet> &sets);

    QList<SyncSet> m_workingSets;
    int m_currentPage = 0;
    QTabWidget *m_tabStrip;
    PageMainControl *m_pageMain;
    PageSets *m_pageSets;
    PageRevisions *m_pageRevisions;
    PageFilters *m_pageFilters;
    PageTiming *m_pageTiming;
    PageWarnings *m_pageWarnings;
};
