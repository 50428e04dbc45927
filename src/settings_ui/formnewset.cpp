/*
 * Builds the set editor: a source and a destination path box, each in a captioned frame with a
 * file and a folder browse button, plus the "Include subfolders" and "Copy soon" check boxes, and
 * turns OK into a tag string handed to finish(). The caller fills the editor with setPaths,
 * setIncludeSubfolders and setCopySoonAfterChange before showing it. Every change of the source
 * text goes through showSubfoldersFor, which enables the subfolders box only for a folder path,
 * while m_includeSubfolders keeps the user's choice through greyed-out spells. accept() runs both
 * boxes through trimmedEntry again and asks the static checkPair; a refusal is shown and the
 * editor stays open.
 */
#include "formnewset.h"

#include "dialoghelpers.h"
#include "drivestatus.h"
#include "editorheader.h"
#include "filepickers.h"
#include "fontscale.h"
#include "messageboxservice.h"
#include "setoverlap.h"
#include "syncset.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Help context number handed to EditorDialog together with the cancel tag.
constexpr qint32 kHelpContext = 7;

// The caption's access key of a frame goes to its path box always: a group box on its own
// would return to the control of it that had the focus last, a browse button.
class AccessKeyToBox : public QObject
{
public:
    // The filter is a child of the frame, so Qt destroys it along with the frame and nothing has
    // to delete it.
    AccessKeyToBox(QGroupBox *frame, QLineEdit *box) : QObject(frame), m_box(box)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every event other than a shortcut passes on unchanged; returning true below stops the
        // group box from handling its own access key.
        if (event->type() != QEvent::Shortcut)
            return QObject::eventFilter(watched, event);
        m_box->setFocus(Qt::ShortcutFocusReason);
        return true;
    }

private:
    QLineEdit *m_box;
};

// A frame with a path box and its two browse buttons.
QGroupBox *pathFrame(const QString &name, const QString &caption, QLineEdit *box, QPushButton *fileButton,
                     QPushButton *folderButton, QWidget *parent)
{
    // The box and the buttons were created with another parent or none; they are moved into the
    // frame here so that they sit inside its border and layout.
    auto *frame = namedWidget<QGroupBox>(name, caption, parent);
    box->setParent(frame);
    fileButton->setParent(frame);
    folderButton->setParent(frame);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(fileButton);
    buttons->addWidget(folderButton);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 8, 12, 10);
    layout->addWidget(box);
    layout->addLayout(buttons);
    new AccessKeyToBox(frame, box);
    return frame;
}

QLineEdit *pathBox(const QString &name)
{
    // Path boxes are created without a parent; pathFrame gives them the frame as parent.
    auto *box = namedWidget<QLineEdit>(name);
    trimOnLeaving(box);
    return box;
}

// Appended to the two refusals in checkPair that a folder path without a trailing separator can
// cause; QDir::separator() is the native separator, "\" on Windows and "/" elsewhere.
const QString folderNote =
    QStringLiteral("\n\nNote that paths to folders must end with a slash \"%1\" character.")
        .arg(QDir::separator());

} // namespace

// The path boxes come from pathBox without a parent and are placed later by pathFrame; the check
// boxes and OK are children of the dialog from the start.
formNewSet::formNewSet(QWidget *parent)
    : EditorDialog(cancelTag(), kHelpContext, parent), m_txtSource(pathBox(QStringLiteral("txtSource"))),
      m_txtDestination(pathBox(QStringLiteral("txtDestination"))),
      m_chkSubfolders(namedWidget<QCheckBox>(QStringLiteral("chkSubfolders"),
                                             QStringLiteral("Include s&ubfolders"), this)),
      m_chkSoon(namedWidget<QCheckBox>(QStringLiteral("chkSoon"),
                                       QStringLiteral("Copy soon after its files &change"), this)),
      m_cmdOK(createDialogButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("formNewSet"));

    auto *cmdSourceFile =
        createDialogButton(QStringLiteral("cmdSourceFile"), QStringLiteral("Browse for File..."), this);
    auto *cmdSourceFolder =
        createDialogButton(QStringLiteral("cmdSourceFolder"), QStringLiteral("Browse for Folder..."), this);
    auto *cmdDestinationFile =
        createDialogButton(QStringLiteral("cmdDestinationFile"), QStringLiteral("Browse for File..."), this);
    auto *cmdDestinationFolder = createDialogButton(QStringLiteral("cmdDestinationFolder"),
                                                    QStringLiteral("Browse for Folder..."), this);
    auto *cmdCancel = createDialogButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    // Enter presses OK; defaultButton() also returns m_cmdOK.
    m_cmdOK->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(header());
    layout->addWidget(pathFrame(QStringLiteral("frmSource"), QStringLiteral("&Source File/Folder"),
                                m_txtSource, cmdSourceFile, cmdSourceFolder, this));
    layout->addWidget(pathFrame(QStringLiteral("frmDestination"), QStringLiteral("&Destination File/Folder"),
                                m_txtDestination, cmdDestinationFile, cmdDestinationFolder, this));
    layout->addWidget(m_chkSubfolders);
    m_chkSoon->setToolTip(
        QStringLiteral("Besides the schedule, the set is copied once its files have not "
                       "changed for the time the advanced settings give (a minute at first)."));
    layout->addWidget(m_chkSoon);
    layout->addStretch(1);
    layout->addLayout(okCancelRow(m_cmdOK, cmdCancel));
    scaleLayoutsToFont(this);
    setDesignedSize(QSize(480, 0));
    // Typing starts in the source box, not on OK.
    m_txtSource->setFocus();
    // An empty source does not end with a separator, so the subfolders box starts greyed out and
    // unchecked.
    showSubfoldersFor(QString());

    connect(m_txtSource, &QLineEdit::textChanged, this, &formNewSet::showSubfoldersFor);
    connect(m_chkSubfolders, &QCheckBox::toggled, this, [this](bool checked) {
        // Greying the box out unchecks it; that is no choice of the user's.
        if (m_chkSubfolders->isEnabled())
            m_includeSubfolders = checked;
    });
    connect(m_cmdOK, &QPushButton::clicked, this, &formNewSet::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &formNewSet::reject);
    // The source picker opens an existing file; the destination picker is a save dialog, so a file
    // name that does not exist yet can be chosen.
    connect(cmdSourceFile, &QPushButton::clicked, this, [this] { browseFile(m_txtSource, true); });
    connect(cmdDestinationFile, &QPushButton::clicked, this, [this] { browseFile(m_txtDestination, false); });
    connect(cmdSourceFolder, &QPushButton::clicked, this, [this] {
        browseFolder(m_txtSource, QStringLiteral("Please select a source folder to synchronize."));
    });
    connect(cmdDestinationFolder, &QPushButton::clicked, this, [this] {
        browseFolder(
            m_txtDestination,
            QStringLiteral("Please select a destination folder where synchronized files will be placed."));
    });
}

void formNewSet::showEvent(QShowEvent *event)
{
    // Here rather than in the constructor, so that every control the window has by now,
    // wherever it was added, takes its place in the order.
    EditorDialog::showEvent(event);
    setTabOrderByLayout(this);
}

QString formNewSet::cancelTag()
{
    return QStringLiteral("CANCEL");
}

QString formNewSet::subfoldersMark()
{
    return QStringLiteral("True");
}

QString formNewSet::soonMark()
{
    return QStringLiteral("Soon");
}

void formNewSet::setCopySoonAfterChange(bool soon)
{
    m_chkSoon->setChecked(soon);
}

// The stored choice is shown only if the current source is already a folder path; calling this
// before or after setPaths gives the same result, since setPaths changes the text and textChanged
// runs showSubfoldersFor again.
void formNewSet::setIncludeSubfolders(bool includeSubfolders)
{
    m_includeSubfolders = includeSubfolders;
    showSubfoldersFor(m_txtSource->text());
}

void formNewSet::showSubfoldersFor(const QString &source)
{
    // A folder is recognised by the trailing separator only: on Windows "C:\Data\" enables the
    // box, while "C:\Data" greys it out even when that folder exists.
    const bool folder = trimmedEntry(source).endsWith(QDir::separator());
    // Enabling comes before checking so that, for a file source, the toggled handler already sees
    // the box disabled and leaves m_includeSubfolders as it was.
    m_chkSubfolders->setEnabled(folder);
    m_chkSubfolders->setChecked(folder && m_includeSubfolders);
}

void formNewSet::setPaths(const QString &source, const QString &destination)
{
    m_txtSource->setText(trimmedEntry(source));
    m_txtDestination->setText(trimmedEntry(destination));
}

// The checks run in order and the first refusal is returned. The comparison ignores case, so
// "C:\Data\" and "c:\data\" count as the same target.
QString formNewSet::checkPair(const QString &source, const QString &destination, bool includeSubfolders)
{
    if (source.isEmpty() || destination.isEmpty())
        return QStringLiteral("Invalid entries for source/destination. Please respecify.");
    if (source.compare(destination, Qt::CaseInsensitive) == 0)
        return QStringLiteral("The source and destination targets must not be the same.");
    if (driveTypeOf(source) == DriveType::NoDrive)
        return QStringLiteral("Invalid source drive.");
    if (driveTypeOf(destination) == DriveType::NoDrive)
        return QStringLiteral("Invalid destination drive.");
    const QFileInfo sourceInfo(source);
    // A folder source is found by QFileInfo::isDir, with or without a trailing separator; the
    // destination must then be a folder path ending with the separator, and folderOverlapReason
    // has the last word.
    if (sourceInfo.isDir()) {
        // Example: source "C:\Data" (an existing folder) with destination "D:\Out.txt" is refused
        // here as folder to file, with folderNote added.
        if (destination.endsWith(QDir::separator()))
            return folderOverlapReason(source, destination, includeSubfolders);
        return QStringLiteral("You cannot specify a folder for the source and a file for the destination.") +
               folderNote;
    }
    // Only a regular file that is not hidden counts, and the path is taken literally:
    // wildcards in it name no file.
    if (sourceInfo.isFile() && !sourceInfo.fileName().startsWith(QLatin1Char('.')))
        return QString();
    // A missing path, a hidden file or a pattern such as "*.txt" all end here.
    return QStringLiteral("The specified source cannot be found. Please specify another source.") +
           folderNote;
}

void formNewSet::accept()
{
    // The box that has the focus has not been left yet: its spaces go now.
    setPaths(m_txtSource->text(), m_txtDestination->text());
    // Read once, so the pair is checked and the tag is written with the same subfolder state.
    const bool subfolders = m_chkSubfolders->isChecked();
    const QString refusal = checkPair(m_txtSource->text(), m_txtDestination->text(), subfolders);
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    // Example, writing S for syncSetFieldSeparator: subfolders only gives "src S dst S True"; copy
    // soon only gives "src S dst S False S Soon"; neither gives "src S dst".
    QString result = m_txtSource->text() + syncSetFieldSeparator + m_txtDestination->text();
    // The third field is written whenever the fourth is, with "False" keeping its place, so that
    // soonMark() is always the fourth field.
    if (subfolders || m_chkSoon->isChecked())
        result += syncSetFieldSeparator + (subfolders ? subfoldersMark() : QStringLiteral("False"));
    if (m_chkSoon->isChecked())
        result += syncSetFieldSeparator + soonMark();
    finish(result);
}

void formNewSet::browseFile(QLineEdit *box, bool forSource)
{
    // The box's current text is the starting point of either picker.
    const QString chosen = forSource ? showOpenFileDialog(QStringLiteral("Select source file..."),
                                                          QStringLiteral("*.*"), this, box->text())
                                     : showSaveFileDialog(QStringLiteral("Select destination file..."),
                                                          QStringLiteral("*.*"), this, box->text());
    // A cancelled picker leaves the box as it was: what the user typed there is not lost.
    if (!chosen.isEmpty())
        box->setText(chosen);
}

// A cancelled picker returns an empty string and the box keeps its text.
void formNewSet::browseFolder(QLineEdit *box, const QString &title)
{
    QString folder = browseForFolder(title, this, box->text());
    if (folder.isEmpty())
        return;
    // The editor treats only paths ending with the separator as folders (showSubfoldersFor and
    // checkPair), so one is added: "D:\Backup" becomes "D:\Backup\".
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    box->setText(folder);
}
