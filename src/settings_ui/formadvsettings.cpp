/*
 * Builds and runs the advanced settings dialog: a tab strip over a frame in which three pages
 * (startup, QuickSync, event logging) lie stacked in one grid cell, only the selected one shown
 * and enabled. The constructor builds the pages, wires the signals, shows the first page and fills
 * the controls from gSettings.advanced. OK copies every control back into gSettings.advanced,
 * writes each value through saveSetting, lets RunOptionRows save its own part and applies the
 * startup choice; Cancel writes nothing. Keys are split between a preview for Ctrl+Tab, an event
 * filter on the tab strip and the file box, and keyPressEvent for what no control took.
 */
#include "formadvsettings.h"

#include "autostart.h"
#include "dialoghelpers.h"
#include "filepickers.h"
#include "fontscale.h"
#include "globals.h"
#include "helpviewer.h"
#include "keypreview.h"
#include "numberrow.h"
#include "outersize.h"
#include "powersupply.h"
#include "runoptionrows.h"
#include "settingspage.h"
#include "settingsrecord.h"
#include "settingsstore.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Must equal the number of pages built in the constructor; stepPageKey wraps around by it.
constexpr int kPageCount = 3;
// The outer size, frame included, that shows the tab strip and the two buttons.
constexpr QSize kOuterSize(591, 401);
constexpr qint32 kHelpContext = 12; // the dialog; its tabs follow on: 13, 14, 15
// Ten years: a longer wait for a warning cannot be meant.
constexpr int kMostStaleDays = 3650;
// A day: a question of a scheduled run that waits longer holds up the next day's run.
constexpr int kMostAnswerWaitMinutes = 1440;

// Rendered at the label's device pixel ratio so the icon stays sharp on high-density screens. The
// label is fixed to the requested size; a caller that widens it afterwards gets the picture inside
// a larger box.
QLabel *picture(const QString &name, const QString &path, const QSize &size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(size);
    label->setPixmap(QIcon(path).pixmap(size, label->devicePixelRatioF()));
    return label;
}

QCheckBox *checkBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// The control takes the stretch, so extra width goes to it and the picture keeps its fixed size.
QHBoxLayout *pictureRow(QLabel *image, QWidget *control)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(image, 0, Qt::AlignVCenter);
    row->addWidget(control, 1, Qt::AlignVCenter);
    return row;
}

// A page whose controls stand indented under its description.
class AdvancedPage : public SettingsPage
{
public:
    // The controls layout comes before a stretch, so spare height gathers below the controls
    // instead of spreading them apart; the 24-pixel left margin makes the indent.
    AdvancedPage(const QString &iconPath, const QString &description)
        : SettingsPage(iconPath, description), m_controls(new QVBoxLayout)
    {
        m_controls->setContentsMargins(24, 8, 0, 0);
        m_controls->setSpacing(10);
        body()->addLayout(m_controls);
        body()->addStretch(1);
    }
    QVBoxLayout *controls() const { return m_controls; }

private:
    QVBoxLayout *m_controls;
};

} // namespace

formAdvSettings::formAdvSettings(QWidget *parent) : QDialog(parent), m_tabStrip(new QTabBar(this))
{
    setObjectName(QStringLiteral("formAdvSettings"));
    setWindowTitle(QStringLiteral("Folvex Advanced Settings"));
    removeCloseCommand(this);

    m_tabStrip->setObjectName(QStringLiteral("TabStrip1"));
    m_tabStrip->setDrawBase(false);
    m_tabStrip->setExpanding(false);
    m_tabStrip->addTab(QStringLiteral("Startup"));
    m_tabStrip->addTab(QStringLiteral("QuickSync"));
    m_tabStrip->addTab(QStringLiteral("Event Logging"));
    // Lets eventFilter take F1 on the tab strip for help on the selected tab.
    m_tabStrip->installEventFilter(this);

    // The tab strip's display area; the three pages lie on top of each other in it.
    auto *display = new QFrame(this);
    display->setObjectName(QStringLiteral("TabStrip1Display"));
    display->setFrameShape(QFrame::StyledPanel);
    auto *stack = new QGridLayout(display);
    stack->setContentsMargins(2, 2, 2, 2);
    // Built here, before the connect calls below, which name the check boxes and button these
    // builders create.
    m_pages = {buildStartupPage(), buildQuickSyncPage(), buildEventLogPage()};
    for (int index = 0; index < kPageCount; ++index) {
        QFrame *page = m_pages[index];
        // Each page starts hidden and disabled, so switchPage alone decides which one is live, and
        // the controls of the other pages cannot take the focus.
        page->setParent(display);
        page->setObjectName(QStringLiteral("frmAdvSettings_%1").arg(index));
        page->setFrameShape(QFrame::NoFrame);
        page->hide();
        page->setEnabled(false);
        // All three go to row 0, column 0: they overlap, and the grid sizes that cell for the
        // largest page.
        stack->addWidget(page, 0, 0);
    }

    auto *cmdOK = createDialogButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    auto *cmdCancel = createDialogButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(m_tabStrip);
    layout->addWidget(display, 1);
    layout->addSpacing(10);
    layout->addLayout(okCancelRow(cmdOK, cmdCancel));
    scaleLayoutsToFont(this);
    keepOuterSize(this, kOuterSize);

    // OK goes to the overriding accept, which stores the settings; Cancel goes straight to
    // QDialog::reject and stores nothing.
    connect(cmdOK, &QPushButton::clicked, this, &formAdvSettings::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &formAdvSettings::reject);
    connect(m_tabStrip, &QTabBar::currentChanged, this, &formAdvSettings::switchPage);
    // Toggling the startup or logging box regreys its dependent controls at once. loadSettings
    // also calls both rules directly, because toggled comes only when a box's state actually
    // changes.
    connect(m_chkSUSU, &QCheckBox::toggled, this, &formAdvSettings::applyStartupRule);
    connect(m_chkEL, &QCheckBox::toggled, this, &formAdvSettings::applyLoggingRule);
    connect(m_cmdELSelect, &QPushButton::clicked, this, &formAdvSettings::selectEventLogFile);
    // Ctrl+Tab steps through the pages from any control, as in the settings dialog.
    installKeyPreview(this, [this](QKeyEvent *key) { return stepPageKey(key); });

    // With the tab strip at index 0, this shows and enables the first page.
    switchPage();
    loadSettings();
}

QFrame *formAdvSettings::buildStartupPage()
{
    auto *page =
        new AdvancedPage(QStringLiteral(":/icons/page-advanced-startup.svg"),
                         QStringLiteral("Determines if Folvex is started up when Windows starts up"));
    m_chkSUSU = checkBox(QStringLiteral("chkSUSU"), QStringLiteral("Start &Folvex at Windows startup"), page);
    m_imgSUSU = picture(QStringLiteral("imgSUSU"), QStringLiteral(":/icons/folvex.svg"), QSize(16, 16), page);
    m_chkSUSplash =
        checkBox(QStringLiteral("chkSUSplash"), QStringLiteral("Display s&plash screen at startup"), page);
    // A miniature of the splash picture itself.
    m_imgSUSplash =
        picture(QStringLiteral("imgSUSplash"), QStringLiteral(":/icons/splash.svg"), QSize(32, 16), page);
    // The picture is 16 wide, but its label is widened to 32 and centred. It then lines up with
    // the 32-wide splash miniature below, and both check boxes start at the same x.
    m_imgSUSU->setFixedWidth(32);
    m_imgSUSU->setAlignment(Qt::AlignCenter);

    // Making up a run missed while the program was not running belongs with its start.
    m_chkMissedRuns = checkBox(QStringLiteral("chkMissedRuns"),
                               QStringLiteral("Run a &missed synchronization as soon as possible"), page);
    auto *missedImage =
        picture(QStringLiteral("imgMissedRuns"), QStringLiteral(":/icons/folvex.svg"), QSize(16, 16), page);
    // The same 32-wide centred slot, so the third check box lines up with the two above.
    missedImage->setFixedWidth(32);
    missedImage->setAlignment(Qt::AlignCenter);

    QVBoxLayout *body = page->controls();
    body->addLayout(pictureRow(m_imgSUSU, m_chkSUSU));
    body->addLayout(pictureRow(m_imgSUSplash, m_chkSUSplash));
    body->addLayout(pictureRow(missedImage, m_chkMissedRuns));
    // Given body and the page, so its rows join the same column below the three check boxes. It is
    // told whether PowerSupply::isAvailable(), and loadSettings and accept hand it its part of the
    // settings.
    m_runOptions = new RunOptionRows(body, page, PowerSupply::isAvailable());
    // A scheduled run nobody watches must not wait all day for an answer either.
    const NumberRow wait =
        numberRow(QStringLiteral("AnswerWait"), QStringLiteral("Wait for an &answer at most"),
                  QStringLiteral("minutes"), kMostAnswerWaitMinutes, QStringLiteral("0 (for ever)"), page);
    // Only the box is kept; numberRow was given the top value 1440 and the text for 0.
    m_txtAnswerWait = wait.box;
    body->addSpacing(8);
    body->addLayout(wait.layout);
    return page;
}

QFrame *formAdvSettings::buildQuickSyncPage()
{
    auto *page = new AdvancedPage(QStringLiteral(":/icons/page-advanced-quicksync.svg"),
                                  QStringLiteral("Sets the state of QuickSync"));
    m_chkQS = checkBox(QStringLiteral("chkQS"), QStringLiteral("Enable usage of &QuickSync"), page);

    // The QuickSync tray picture stands in the gap that the text leaves after "icon".
    auto *explanation = new QLabel(page);
    explanation->setObjectName(QStringLiteral("lblQSInfo"));
    explanation->setTextFormat(Qt::RichText);
    explanation->setWordWrap(true);
    m_lblQSInfo = explanation;
    // Set now so the label has text for the first layout; showEvent sets it again once the screen
    // and its pixel ratio are known.
    showQuickSyncExplanation();
    auto *info = new QLabel(page);
    info->setObjectName(QStringLiteral("imgQSInfo"));
    info->setFixedSize(32, 32);
    // The current style's information icon, rendered at the label's pixel ratio.
    info->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxInformation)
                        .pixmap(QSize(32, 32), info->devicePixelRatioF()));

    QVBoxLayout *body = page->controls();
    body->addWidget(m_chkQS);
    body->addSpacing(8);
    auto *row = pictureRow(info, explanation);
    // Top-aligned so the icon stays beside the first line when the explanation wraps onto several.
    row->setAlignment(info, Qt::AlignTop);
    body->addLayout(row);
    return page;
}

QFrame *formAdvSettings::buildEventLogPage()
{
    auto *page = new AdvancedPage(QStringLiteral(":/icons/page-advanced-log.svg"),
                                  QStringLiteral("Specifies options for logging of events in Folvex"));
    m_chkEL = checkBox(QStringLiteral("chkEL"), QStringLiteral("Enable Event &Logging"), page);
    m_imgELFilename = picture(QStringLiteral("imgELFilename"),
                              QStringLiteral(":/icons/page-advanced-log.svg"), QSize(16, 16), page);
    m_lblELFilenameText = new QLabel(QStringLiteral("Event Log &Filename:"), page);
    m_lblELFilenameText->setObjectName(QStringLiteral("lblELFilenameText"));
    m_lblELFilenameText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_txtELFilename = new QLineEdit(page);
    m_txtELFilename->setObjectName(QStringLiteral("txtELFilename"));
    // Lets eventFilter select the whole path on a double-click.
    m_txtELFilename->installEventFilter(this);
    // The buddy makes the label's access key, Alt+F, move the focus into the box.
    m_lblELFilenameText->setBuddy(m_txtELFilename);
    m_cmdELSelect = createDialogButton(QStringLiteral("cmdELSelect"), QStringLiteral("Select..."), page);

    auto *file = new QHBoxLayout;
    file->setSpacing(8);
    file->addWidget(m_imgELFilename);
    file->addWidget(m_lblELFilenameText);
    file->addWidget(m_txtELFilename, 1);
    file->addWidget(m_cmdELSelect);

    // Telling the user of copies that are not current goes with telling him of events.
    const NumberRow stale = numberRow(
        QStringLiteral("StaleDays"), QStringLiteral("&Warn when a set has not been copied completely for"),
        QStringLiteral("days"), kMostStaleDays, QStringLiteral("0 (off)"), page);
    m_lblStaleDays = stale.label;
    m_txtStaleDays = stale.box;

    QVBoxLayout *body = page->controls();
    body->addWidget(m_chkEL);
    body->addSpacing(8);
    body->addLayout(file);
    body->addSpacing(16);
    body->addLayout(stale.layout);
    return page;
}

void formAdvSettings::loadSettings()
{
    const AdvancedSettings &advanced = gSettings.advanced;
    setCheckBoxState(m_chkSUSU, booleanToCheckBox(advanced.startWithWindows));
    setCheckBoxState(m_chkSUSplash, booleanToCheckBox(advanced.showSplash));
    setCheckBoxState(m_chkQS, booleanToCheckBox(advanced.quickSync));
    setCheckBoxState(m_chkEL, booleanToCheckBox(advanced.eventLog.enabled));
    m_txtELFilename->setText(advanced.eventLog.fileName);
    setCheckBoxState(m_chkMissedRuns, booleanToCheckBox(advanced.makeUpMissedRuns));
    // QSpinBox::setValue clamps to the box's range.
    m_txtStaleDays->setValue(advanced.staleDays);
    // Clamped here as well: a stored 2000 shows as 1440, and OK then saves 1440.
    m_txtAnswerWait->setValue(qMin(advanced.answerWaitMinutes, kMostAnswerWaitMinutes));
    m_runOptions->load(advanced);
    // Run after every box is set, so the greying matches the loaded states even when no toggled
    // signal came.
    applyStartupRule();
    applyLoggingRule();
}

// Shows the selected tab's page before hiding the one shown so far, so the display area is
// never empty.
void formAdvSettings::switchPage()
{
    // The tab index is made 1-based and back again: tab index 2 gives selected 3 and shows
    // m_pages[2].
    const int selected = m_tabStrip->currentIndex() + 1;
    QFrame *shown = m_pages[selected - 1];
    shown->show();
    shown->setEnabled(true);
    // Puts the new page above the old one while both share the cell and are still visible.
    shown->raise();
    // Reselecting the page already shown hides nothing; otherwise the old page is hidden and
    // disabled, and m_currentPage follows the new one.
    if (selected != m_currentPage + 1) {
        m_pages[m_currentPage]->hide();
        m_pages[m_currentPage]->setEnabled(false);
        m_currentPage = selected - 1;
    }
}

// The splash option only matters when the program starts with the session; it keeps its
// value while greyed.
void formAdvSettings::applyStartupRule()
{
    const bool startsWithSession = checkBoxToBoolean(m_chkSUSU);
    // Only the enabled state changes, never the check, so accept still reads and saves a greyed
    // splash box.
    m_chkSUSplash->setEnabled(startsWithSession);
    m_imgSUSplash->setEnabled(startsWithSession);
}

void formAdvSettings::applyLoggingRule()
{
    const bool logging = checkBoxToBoolean(m_chkEL);
    m_imgELFilename->setEnabled(logging);
    // Picture, box, Select button and label grey together; the file name stays and accept still
    // saves it.
    setTextBoxDisabled(m_txtELFilename, !logging);
    m_cmdELSelect->setEnabled(logging);
    m_lblELFilenameText->setEnabled(logging);
}

void formAdvSettings::selectEventLogFile()
{
    // The current text is offered as the starting file, and the *.* filter lets any file be
    // chosen.
    const QString chosen = showSaveFileDialog(QStringLiteral("Select an event log file..."),
                                              QStringLiteral("*.*"), this, m_txtELFilename->text());
    // A cancelled picker leaves the file named so far.
    if (!chosen.isEmpty())
        m_txtELFilename->setText(chosen);
}

void formAdvSettings::accept()
{
    // Every control is copied into gSettings.advanced first, then each field is written under its
    // own key.
    AdvancedSettings &advanced = gSettings.advanced;
    advanced.startWithWindows = checkBoxToBoolean(m_chkSUSU);
    advanced.showSplash = checkBoxToBoolean(m_chkSUSplash);
    advanced.quickSync = checkBoxToBoolean(m_chkQS);
    advanced.eventLog.enabled = checkBoxToBoolean(m_chkEL);
    advanced.eventLog.fileName = m_txtELFilename->text();
    advanced.makeUpMissedRuns = checkBoxToBoolean(m_chkMissedRuns);
    advanced.staleDays = m_txtStaleDays->value();
    advanced.answerWaitMinutes = m_txtAnswerWait->value();

    saveSetting(QStringLiteral("advstar"), advanced.startWithWindows);
    saveSetting(QStringLiteral("advstsp"), advanced.showSplash);
    saveSetting(QStringLiteral("advquis"), advanced.quickSync);
    saveSetting(QStringLiteral("advevlo"), advanced.eventLog.enabled);
    saveSetting(QStringLiteral("advevfi"), advanced.eventLog.fileName);
    saveSetting(QStringLiteral("advmiss"), advanced.makeUpMissedRuns);
    saveSetting(QStringLiteral("advstal"), qint32(advanced.staleDays));
    saveSetting(QStringLiteral("advwait"), qint32(advanced.answerWaitMinutes));
    m_runOptions->save(advanced);

    // Applied to the system now, not only stored. Listeners then learn the QuickSync state through
    // quickSyncImageChanged.
    setStartWithWindows(advanced.startWithWindows);
    emit quickSyncImageChanged(advanced.quickSync);
    // Last, so the window closes only after everything above has been stored and applied.
    QDialog::accept();
}

// The picture is drawn for the screen the dialog stands on, which is known for sure once shown.
void formAdvSettings::showQuickSyncExplanation()
{
    // Rich text with &nbsp; on both sides of the picture, which keeps it apart from the words and
    // stops a line from breaking right next to it.
    m_lblQSInfo->setText(QStringLiteral("To access QuickSync, simply double click on Folvex's icon &nbsp;") +
                         inlinePictureHtml(QStringLiteral(":/icons/tray-quicksync.svg"), QSize(16, 16),
                                           m_lblQSInfo->devicePixelRatioF(),
                                           QStringLiteral("vertical-align: middle")) +
                         QStringLiteral("&nbsp; in the Windows system tray. If QuickSync is enabled, this "
                                        "will automatically force synchronization."));
}

void formAdvSettings::showEvent(QShowEvent *event)
{
    // The base class runs first; the text is then rebuilt at the pixel ratio of the screen now
    // holding the dialog, for example 2, which asks for a 32 by 32 rendering shown at 16 by 16.
    QDialog::showEvent(event);
    showQuickSyncExplanation();
}

bool formAdvSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses on the tab strip go to tabStripKey. Its false return for any key but F1 passes
    // the key on, so the arrow keys still change tabs.
    if (watched == m_tabStrip && event->type() == QEvent::KeyPress)
        return tabStripKey(static_cast<QKeyEvent *>(event));
    // A double-click selects the whole path instead of one word, and the event stops here.
    if (watched == m_txtELFilename && event->type() == QEvent::MouseButtonDblClick) {
        m_txtELFilename->selectAll();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// F1 while the tab strip has the focus opens the help of the selected tab.
bool formAdvSettings::tabStripKey(const QKeyEvent *key)
{
    if (key->key() != Qt::Key_F1)
        return false;
    // Tab index 0 gives help context 13, index 1 gives 14, index 2 gives 15.
    showHelp(this, kHelpContext + m_tabStrip->currentIndex() + 1);
    return true;
}

// Ctrl+Tab and Ctrl+Shift+Tab step through the tabs with wrap-around.
bool formAdvSettings::stepPageKey(const QKeyEvent *key)
{
    const int selected = m_tabStrip->currentIndex() + 1;
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!tab || !(key->modifiers() & Qt::ControlModifier))
        return false;
    // Shift+Tab may arrive as Backtab or as Tab with Shift held; both count as backwards.
    const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    {
        // Selecting from the keyboard raises no change of its own; the page switch follows.
        const QSignalBlocker quiet(m_tabStrip);
        // Forward from the last tab, selected 3 gives 3 % 3 = 0, the first. Backwards from the
        // first, selected 1 gives index 2, the last. Otherwise selected - 2 is the index one
        // lower.
        m_tabStrip->setCurrentIndex(backwards ? (selected == 1 ? kPageCount - 1 : selected - 2)
                                              : selected % kPageCount);
    }
    switchPage();
    return true;
}

// Keys reach the window itself only when no control has taken them.
void formAdvSettings::keyPressEvent(QKeyEvent *event)
{
    QWidget *focus = focusWidget();
    // With a control focused, F1 falls through to QDialog::keyPressEvent instead.
    if (event->key() == Qt::Key_F1 && (!focus || focus == this)) {
        showHelp(this, kHelpContext);
        return;
    }
    // Enter presses a focused button only: OK is not the dialog's default button.
    if (isEnterKey(event)) {
        // Returning here, whether or not a button had the focus, keeps QDialog::keyPressEvent from
        // ever seeing Enter.
        clickFocusedButton(this);
        return;
    }
    QDialog::keyPressEvent(event);
}
