#include "revisionrulesframe.h"

#include "dialoghelpers.h"
#include "syncsources.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace {

// Six digits: a limit beyond any real count of revisions or days, far from overflowing.
constexpr int MaxDigits = 6;

QLineEdit *numberBox(const QString &name, QWidget *parent)
{
    auto *box = namedWidget<QLineEdit>(name, parent);
    box->setFixedWidth(64);
    box->setAlignment(Qt::AlignRight);
    box->setMaxLength(MaxDigits);
    acceptDigitsOnly(box);
    return box;
}

QString entryOf(qint32 value)
{
    return value > 0 ? QString::number(value) : QString();
}

qint32 valueOf(const QLineEdit *box)
{
    return box->text().toInt(); // empty: 0, the rule is off
}

} // namespace

RevisionRulesFrame::RevisionRulesFrame(std::function<void(qint32, qint32)> changed, QWidget *parent)
    : QGroupBox(QStringLiteral("Old revisions of the selected set"), parent),
      m_txtKeep(numberBox(QStringLiteral("txtRevKeep"), this)),
      m_txtDays(numberBox(QStringLiteral("txtRevDays"), this)), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("frmRevRules"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 4, 16, 6);
    grid->setVerticalSpacing(4);
    const auto addRow = [&](int row, const QString &name, const QString &before, QLineEdit *box,
                            const QString &after) {
        auto *label = namedWidget<QLabel>(name + QLatin1Char('1'), before, this);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(namedWidget<QLabel>(name + QLatin1Char('2'), after, this), row, 2);
    };
    addRow(0, QStringLiteral("lblRevKeep"), QStringLiteral("&Keep at most"), m_txtKeep,
           QStringLiteral("revisions of each file"));
    addRow(1, QStringLiteral("lblRevDays"), QStringLiteral("Remove revisions &older than"), m_txtDays,
           QStringLiteral("days"));
    grid->setColumnStretch(3, 1);
    for (QLineEdit *box : {m_txtKeep, m_txtDays})
        connect(box, &QLineEdit::textChanged, this, [this] {
            // The texts of a set being shown are its own, not edits of it.
            if (!m_showing)
                m_changed(valueOf(m_txtKeep), valueOf(m_txtDays));
        });
    showSet(nullptr);
}

void RevisionRulesFrame::showSet(const SyncSet *set)
{
    m_showing = true;
    m_txtKeep->setText(set ? entryOf(set->keepRevisionsAtMost) : QString());
    m_txtDays->setText(set ? entryOf(set->removeRevisionsOlderThanDays) : QString());
    // Only a folder set keeps numbered revisions; a file set overwrites its one copy.
    setEnabled(set && set->saveRevisions && namesFolder(set->source));
    m_showing = false;
}
