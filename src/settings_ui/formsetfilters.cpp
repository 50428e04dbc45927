/*
 * Builds the filter editor for one filter list of a set: read-only boxes showing the set's source
 * and destination, a list of patterns, an add box with its button and a remove button. The caller
 * fills it with setSetInformation, setFiltersCaption, addFilters and setFolderPatternsAllowed
 * before showing it; OK hands the list to finish() as one string. patternAllowed screens patterns
 * both when one is added and again for the whole list on OK. An event filter moves the default
 * button between OK and Add as the add box gains and loses focus, and turns the Delete key in the
 * list into removeFilter; m_defaultButton records the current choice for the defaultButton()
 * override.
 */
#include "formsetfilters.h"

#include "dialoghelpers.h"
#include "editorheader.h"
#include "fontscale.h"
#include "messageboxservice.h"
#include "syncset.h"

#include <QDir>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Help context number handed to EditorDialog together with the cancel tag.
constexpr qint32 kHelpContext = 9;

QLineEdit *readOnlyBox(const QString &name, QWidget *parent)
{
    auto *box = namedWidget<QLineEdit>(name, parent);
    box->setReadOnly(true);
    // The background takes the button colour so that the box reads as display only, not as a place
    // to type.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    return box;
}

} // namespace

formSetFilters::formSetFilters(QWidget *parent) : EditorDialog(cancelTag(), kHelpContext, parent)
{
    setObjectName(QStringLiteral("formSetFilters"));

    auto *frmInfo =
        namedWidget<QGroupBox>(QStringLiteral("frmInfo"), QStringLiteral("Set Information"), this);
    m_txtSource = readOnlyBox(QStringLiteral("txtSource"), frmInfo);
    m_txtDestination = readOnlyBox(QStringLiteral("txtDestination"), frmInfo);
    auto *infoLayout = new QFormLayout(frmInfo);
    infoLayout->setContentsMargins(12, 8, 12, 10);
    infoLayout->addRow(QStringLiteral("Source:"), m_txtSource);
    infoLayout->addRow(QStringLiteral("Destination:"), m_txtDestination);

    m_frmFilters = namedWidget<QGroupBox>(QStringLiteral("frmFilters"), this);
    m_lstFilters = namedWidget<QListWidget>(QStringLiteral("lstFilters"), m_frmFilters);
    m_lstFilters->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *frmAdd =
        namedWidget<QGroupBox>(QStringLiteral("frmAdd"), QStringLiteral("Add Filter"), m_frmFilters);
    m_txtAdd = namedWidget<QLineEdit>(QStringLiteral("txtAdd"), frmAdd);
    keepTrimmed(m_txtAdd);
    m_cmdAdd = createDialogButton(QStringLiteral("cmdAdd"), QStringLiteral("&Add Filter"), frmAdd);
    auto *addLayout = new QVBoxLayout(frmAdd);
    addLayout->setContentsMargins(10, 8, 10, 10);
    addLayout->addWidget(m_txtAdd);
    addLayout->addWidget(m_cmdAdd, 0, Qt::AlignRight);
    auto *frmRemove =
        namedWidget<QGroupBox>(QStringLiteral("frmRemove"), QStringLiteral("Remove Filter"), m_frmFilters);
    m_cmdRemove =
        createDialogButton(QStringLiteral("cmdRemove"), QStringLiteral("&Remove Filter"), frmRemove);
    auto *removeLayout = new QVBoxLayout(frmRemove);
    removeLayout->setContentsMargins(10, 8, 10, 10);
    removeLayout->addWidget(m_cmdRemove, 0, Qt::AlignRight);
    auto *editColumn = new QVBoxLayout;
    editColumn->addWidget(frmAdd);
    editColumn->addWidget(frmRemove);
    editColumn->addStretch(1);
    auto *filtersLayout = new QHBoxLayout(m_frmFilters);
    filtersLayout->setContentsMargins(12, 8, 12, 10);
    filtersLayout->addWidget(m_lstFilters, 1);
    filtersLayout->addLayout(editColumn);

    m_cmdOK = createDialogButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), this);
    m_cmdCancel = createDialogButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(header());
    layout->addWidget(frmInfo);
    layout->addWidget(m_frmFilters, 1);
    layout->addLayout(okCancelRow(m_cmdOK, m_cmdCancel));
    scaleLayoutsToFont(this);
    setDesignedSize(QSize(500, 440));

    // Each widget is chained to the one before it, so Tab goes Cancel, source, destination, OK,
    // list, add box, Add, Remove; widgets not listed keep Qt's own order.
    const QList<QWidget *> tabOrder{m_cmdCancel,  m_txtSource, m_txtDestination, m_cmdOK,
                                    m_lstFilters, m_txtAdd,    m_cmdAdd,         m_cmdRemove};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    // OK is the default at first; the event filter installed below makes Add the default once the
    // add box gains focus.
    makeDefault(m_cmdOK);
    // Typing starts in the pattern box, where Enter adds the pattern.
    m_txtAdd->setFocus();

    connect(m_cmdOK, &QPushButton::clicked, this, &formSetFilters::accept);
    connect(m_cmdCancel, &QPushButton::clicked, this, &formSetFilters::reject);
    connect(m_cmdAdd, &QPushButton::clicked, this, &formSetFilters::addFilter);
    connect(m_cmdRemove, &QPushButton::clicked, this, &formSetFilters::removeFilter);
    m_txtAdd->installEventFilter(this);
    m_lstFilters->installEventFilter(this);
}

QString formSetFilters::cancelTag()
{
    // Cancel's tag is the field separator alone, while OK with an empty list hands finish() an
    // empty string (see accept).
    return QString(syncSetFieldSeparator);
}

void formSetFilters::setSetInformation(const QString &source, const QString &destination)
{
    m_txtSource->setText(source);
    m_txtDestination->setText(destination);
}

void formSetFilters::setFiltersCaption(const QString &caption)
{
    m_frmFilters->setTitle(caption);
}

void formSetFilters::addFilters(const QStringList &filters)
{
    // Added as given, with no pattern check; accept screens them before the list is returned.
    m_lstFilters->addItems(filters);
}

// The first disallowed pattern stops OK after patternAllowed has shown its message; the editor
// stays open and the user has to remove that entry.
void formSetFilters::accept()
{
    QStringList filters;
    for (int row = 0; row < m_lstFilters->count(); ++row) {
        // A list brought in from a set file edited by hand may hold one already.
        if (!patternAllowed(m_lstFilters->item(row)->text()))
            return;
        filters.append(m_lstFilters->item(row)->text());
    }
    // An empty list gives an empty string; otherwise convertFilterArray2String joins the patterns
    // in list order.
    finish(filters.isEmpty() ? QString() : convertFilterArray2String(filters));
}

bool formSetFilters::eventFilter(QObject *watched, QEvent *event)
{
    // A focus loss caused by a popup, such as the box's context menu, is ignored, so Add stays the
    // default while the menu is open.
    if (watched == m_txtAdd) {
        // Enter adds the typed filter while the add box has the focus, and presses no
        // default button once it has left.
        if (event->type() == QEvent::FocusIn)
            makeDefault(m_cmdAdd);
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            makeDefault(nullptr);
    } else if (watched == m_lstFilters && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeated releases are ignored, so holding Delete runs removeFilter once per key
        // press.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat())
            removeFilter();
    }
    // The base filter still sees every event; nothing is swallowed here.
    return EditorDialog::eventFilter(watched, event);
}

void formSetFilters::addFilter()
{
    // There is no duplicate check: the same pattern can be added twice.
    if (m_txtAdd->text().isEmpty()) {
        showMessage(QStringLiteral("Nothing entered."));
        return;
    }
    if (!patternAllowed(m_txtAdd->text()))
        return;
    m_lstFilters->addItem(m_txtAdd->text());
    // The box is emptied only after a pattern is accepted; a refused pattern stays there to be
    // corrected.
    m_txtAdd->clear();
}

void formSetFilters::removeFilter()
{
    // Messages come in order: an empty list first, then a list with nothing selected, then the
    // confirmation.
    if (m_lstFilters->count() == 0) {
        showMessage(QStringLiteral("No filters to remove."));
        return;
    }
    const QList<QListWidgetItem *> selected = m_lstFilters->selectedItems();
    if (selected.isEmpty()) {
        showMessage(QStringLiteral("No filters selected to remove."));
        return;
    }
    if (!askYesNo(QStringLiteral("Are you sure you wish to remove the selected filter?"),
                  MessageIcon::Question))
        return;
    // The list is single-selection, so at most one item is selected; deleting a QListWidgetItem
    // also takes it out of its list.
    delete selected.first();
    // With no selection and no current item left, a second Delete press reports that nothing is
    // selected instead of removing the neighbouring filter.
    m_lstFilters->clearSelection();
    m_lstFilters->setCurrentItem(nullptr);
}

void formSetFilters::makeDefault(QPushButton *button)
{
    // Passing nullptr makes neither button the default; m_defaultButton is what defaultButton()
    // reports.
    m_defaultButton = button;
    m_cmdOK->setDefault(button == m_cmdOK);
    m_cmdAdd->setDefault(button == m_cmdAdd);
}

bool formSetFilters::patternAllowed(const QString &pattern)
{
    // Example with "\" as the separator: "Temp\" is refused in an inclusion list and kept in an
    // exclusion list; "*.tmp" is allowed in both.
    if (m_folderPatternsAllowed || !pattern.endsWith(QDir::separator()))
        return true;
    showMessage(
        QStringLiteral("A pattern ending with \"%1\" names folders; folders can only be excluded. Remove "
                       "the \"%1\" to include files by name, or add the pattern to the exclusion list.")
            .arg(QDir::separator()));
    return false;
}
