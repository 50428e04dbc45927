#include "formrunhistory.h"

#include "clock.h"
#include "globals.h"
#include "historytexts.h"
#include "outcome.h"
#include "relativetime.h"
#include "runstate.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr QSize InitialSize(760, 520);

QTreeWidget *list(const QString &name, const QStringList &columns, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderLabels(columns);
    tree->setAlternatingRowColors(true);
    tree->setUniformRowHeights(true);
    tree->header()->setStretchLastSection(true);
    return tree;
}

QLabel *heading(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A time as people say it in the cell, exactly in its tip.
void setTime(QTreeWidgetItem *item, int column, const QDateTime &moment, const QDateTime &now)
{
    item->setText(column, relativeTimeText(moment, now));
    item->setToolTip(column, exactTimeText(moment));
}

} // namespace

formRunHistory::formRunHistory(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formRunHistory"));
    setWindowTitle(QStringLiteral("Folvex Run History"));
    setSizeGripEnabled(true);

    m_lblStale = new QLabel(this);
    m_lblStale->setObjectName(QStringLiteral("lblHistoryStale"));
    m_lblStale->setWordWrap(true);
    m_lblStale->setTextFormat(Qt::PlainText);
    auto *staleIcon = new QLabel(this);
    staleIcon->setObjectName(QStringLiteral("imgHistoryStale"));
    staleIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(QSize(32, 32), devicePixelRatioF()));
    auto *staleRow = new QWidget(this);
    staleRow->setObjectName(QStringLiteral("frmHistoryStale"));
    auto *staleLayout = new QHBoxLayout(staleRow);
    staleLayout->setContentsMargins(0, 0, 0, 0);
    staleLayout->addWidget(staleIcon, 0, Qt::AlignTop);
    staleLayout->addWidget(m_lblStale, 1);

    m_lstSets = list(QStringLiteral("lstHistorySets"),
                     {QStringLiteral("Source"), QStringLiteral("Destination"),
                      QStringLiteral("Last complete copy"), QStringLiteral("Last failure")},
                     this);
    m_lstSets->setRootIsDecorated(false);
    m_lstRuns = list(QStringLiteral("lstHistoryRuns"),
                     {QStringLiteral("Started"), QStringLiteral("Ended"), QStringLiteral("Started by"),
                      QStringLiteral("Result"), QStringLiteral("Copied"), QStringLiteral("Unchanged"),
                      QStringLiteral("Failed")},
                     this);

    auto *cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(staleRow);
    layout->addWidget(heading(QStringLiteral("S&ets"), m_lstSets, this));
    layout->addWidget(m_lstSets, 2);
    layout->addWidget(heading(
        QStringLiteral("R&uns, newest first (open one for the files it could not copy)"), m_lstRuns, this));
    layout->addWidget(m_lstRuns, 3);
    layout->addLayout(buttons);
    resize(InitialSize);
    reload();
}

void formRunHistory::reload()
{
    fillSets();
    fillRuns();
}

void formRunHistory::fillSets()
{
    const QDateTime now = currentMoment();
    const RunState state = loadRunState(now, nullptr, false);
    const QList<StaleSet> stale = staleSets(state, gSyncSets, gSettings.advanced.staleDays, now);
    QStringList staleLines;
    for (const StaleSet &old : stale)
        staleLines.append(staleSetText(old));
    m_lblStale->setText(staleLines.join(QLatin1Char('\n')));
    m_lblStale->parentWidget()->setVisible(!stale.isEmpty());

    m_lstSets->clear();
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const SyncSet &set : std::as_const(gSyncSets)) {
        auto *item = new QTreeWidgetItem(m_lstSets);
        item->setText(0, set.source);
        item->setToolTip(0, set.source);
        item->setText(1, set.destination);
        item->setToolTip(1, set.destination);
        const SetHistory *history = state.findSet(set.source, set.destination);
        setTime(item, 2, history ? history->lastComplete : QDateTime(), now);
        if (history && history->lastFailure.isValid()) {
            item->setText(3, relativeTimeText(history->lastFailure, now) + QStringLiteral(": ") +
                                 history->failureReason);
            item->setToolTip(3, exactTimeText(history->lastFailure) + QStringLiteral(": ") +
                                    history->failureReason);
        } else {
            setTime(item, 3, QDateTime(), now);
        }
        for (const StaleSet &old : stale)
            if (old.source == set.source && old.destination == set.destination) {
                item->setIcon(2, warning);
                item->setToolTip(2, exactTimeText(history ? history->lastComplete : QDateTime()) +
                                        QStringLiteral("\n") + staleForText(old.days));
            }
    }
    for (int column = 0; column < 3; ++column)
        m_lstSets->resizeColumnToContents(column);
}

void formRunHistory::fillRuns()
{
    const QDateTime now = currentMoment();
    const RunState state = loadRunState(now, nullptr, false);
    m_lstRuns->clear();
    for (const RunHistoryEntry &run : state.runs) {
        auto *item = new QTreeWidgetItem(m_lstRuns);
        setTime(item, 0, run.start, now);
        setTime(item, 1, run.end, now);
        item->setText(2, triggerText(run.trigger) +
                             (run.madeUp ? QStringLiteral(" (made up a missed run)") : QString()));
        item->setText(3, outcomeSummary(run.outcome));
        item->setText(4, QString::number(run.copied));
        item->setText(5, QString::number(run.unchanged));
        item->setText(6, QString::number(run.failed));
        for (int column = 4; column <= 6; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        for (const QString &line : run.failedFiles) {
            auto *file = new QTreeWidgetItem(item);
            file->setText(0, line);
            file->setToolTip(0, line);
            file->setFirstColumnSpanned(true);
        }
    }
    for (int column = 0; column < 6; ++column)
        m_lstRuns->resizeColumnToContents(column);
}
