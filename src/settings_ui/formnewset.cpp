#include "formnewset.h"

#include "dialoghelpers.h"
#include "drivestatus.h"
#include "editorheader.h"
#include "filepickers.h"
#include "helpviewer.h"
#include "keypreview.h"
#include "messageboxservice.h"
#include "syncset.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qint32 kHelpContext = 7;

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(name);
    result->setAutoDefault(false);
    return result;
}

// A frame with a path box and its two browse buttons.
QGroupBox *pathFrame(const QString &name, const QString &caption, QLineEdit *box, QPushButton *fileButton,
                     QPushButton *folderButton, QWidget *parent)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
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
    return frame;
}

QLineEdit *pathBox(const QString &name)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    keepTrimmed(box);
    return box;
}

const QString folderNote =
    QStringLiteral("\n\nNote that paths to folders must end with a slash \"%1\" character.")
        .arg(QDir::separator());

} // namespace

formNewSet::formNewSet(QWidget *parent)
    : QDialog(parent), m_header(new EditorHeader(this)), m_txtSource(pathBox(QStringLiteral("txtSource"))),
      m_txtDestination(pathBox(QStringLiteral("txtDestination"))),
      m_cmdOK(button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this)), m_tag(cancelTag())
{
    setObjectName(QStringLiteral("formNewSet"));
    removeCloseCommand(this);

    auto *cmdSourceFile = button(QStringLiteral("cmdSourceFile"), QStringLiteral("Browse for File..."), this);
    auto *cmdSourceFolder =
        button(QStringLiteral("cmdSourceFolder"), QStringLiteral("Browse for Folder..."), this);
    auto *cmdDestinationFile =
        button(QStringLiteral("cmdDestinationFile"), QStringLiteral("Browse for File..."), this);
    auto *cmdDestinationFolder =
        button(QStringLiteral("cmdDestinationFolder"), QStringLiteral("Browse for Folder..."), this);
    auto *cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    m_cmdOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(m_header);
    layout->addWidget(pathFrame(QStringLiteral("frmSource"), QStringLiteral("Source File/Folder"),
                                m_txtSource, cmdSourceFile, cmdSourceFolder, this));
    layout->addWidget(pathFrame(QStringLiteral("frmDestination"), QStringLiteral("Destination File/Folder"),
                                m_txtDestination, cmdDestinationFile, cmdDestinationFolder, this));
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(480, sizeHint().height());

    connect(m_cmdOK, &QPushButton::clicked, this, &formNewSet::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &formNewSet::reject);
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
    installKeyPreview(this, [this](QKeyEvent *key) { return previewKey(key); });
}

QString formNewSet::cancelTag()
{
    return QStringLiteral("CANCEL");
}

void formNewSet::setHeader(const QString &caption, const QString &description, const QString &iconPath)
{
    m_header->setHeader(caption, description, iconPath);
}

void formNewSet::setPaths(const QString &source, const QString &destination)
{
    m_txtSource->setText(source);
    m_txtDestination->setText(destination);
}

QString formNewSet::checkPair(const QString &source, const QString &destination)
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
    if (sourceInfo.isDir()) {
        if (destination.endsWith(QDir::separator()))
            return QString();
        return QStringLiteral("You cannot specify a folder for the source and a file for the destination.") +
               folderNote;
    }
    // Only a regular file that is not hidden counts, and the path is taken literally:
    // wildcards in it name no file.
    if (sourceInfo.isFile() && !sourceInfo.fileName().startsWith(QLatin1Char('.')))
        return QString();
    return QStringLiteral("The specified source cannot be found. Please specify another source.") +
           folderNote;
}

void formNewSet::accept()
{
    const QString refusal = checkPair(m_txtSource->text(), m_txtDestination->text());
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    m_tag = m_txtSource->text() + syncSetFieldSeparator + m_txtDestination->text();
    QDialog::accept();
}

void formNewSet::reject()
{
    m_tag = cancelTag();
    QDialog::reject();
}

bool formNewSet::previewKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_F1) {
        showHelp(this, kHelpContext);
        return true;
    }
    if (isEnterKey(key)) {
        if (!clickFocusedButton(this))
            m_cmdOK->click();
        return true;
    }
    return false;
}

void formNewSet::browseFile(QLineEdit *box, bool forSource)
{
    if (forSource)
        box->setText(
            showOpenFileDialog(QStringLiteral("Select source file..."), QStringLiteral("*.*"), this));
    else
        box->setText(
            showSaveFileDialog(QStringLiteral("Select destination file..."), QStringLiteral("*.*"), this));
}

void formNewSet::browseFolder(QLineEdit *box, const QString &title)
{
    QString folder = browseForFolder(title, this);
    // A cancelled picker empties the box; a lone separator would name the root folder here.
    if (!folder.isEmpty() && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    box->setText(folder);
}
