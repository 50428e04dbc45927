#include "filepickers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The folder a path names (a path ending with a separator, or an existing folder), else the
// folder it lies in; "" when that does not exist. Only an absolute path counts: a relative one
// would be read from wherever the program happened to start.
QString existingFolderOf(const QString &path)
{
    const QString cleaned = QDir::fromNativeSeparators(path.trimmed());
    if (cleaned.isEmpty() || !QDir::isAbsolutePath(cleaned))
        return QString();
    const QFileInfo info(cleaned);
    const QString folder = cleaned.endsWith(QLatin1Char('/')) || info.isDir() ? cleaned : info.absolutePath();
    return QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : QString();
}

QString startFolder(const QString &currentPath)
{
    if (const QString folder = existingFolderOf(currentPath); !folder.isEmpty())
        return folder;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return QDir::homePath();
}

// "*.*" is the callers' way of saying "any file"; here that pattern would hide every name
// without a dot, so it becomes "*".
QString anyFilePattern(const QString &pattern)
{
    const QString trimmed = pattern.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("*.*"))
        return QStringLiteral("*");
    return trimmed;
}

// The file types of a "description|pattern|description|pattern" text. A lone entry without
// a pattern (the callers pass "*.*" alone) offers every file.
QStringList fileTypes(const QString &filterText)
{
    const QStringList parts = filterText.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList types;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            pattern = anyFilePattern(pattern);
        QString description = parts.at(i).trimmed();
        const qsizetype bracket = description.lastIndexOf(QLatin1String(" ("));
        if (bracket > 0 && description.endsWith(QLatin1Char(')')))
            description.truncate(bracket);
        types.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' '))));
    }
    if (types.isEmpty())
        types.append(QStringLiteral("All Files (*)"));
    return types;
}

QString runFileDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().value(0));
}

void prepare(QFileDialog &dialog, const QString &sTitle, const QString &currentPath)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(sTitle);
    dialog.setDirectory(startFolder(currentPath));
}

} // namespace

QString showOpenFileDialog(const QString &sTitle, const QString &sFilter, QWidget *owner,
                           const QString &sCurrentPath)
{
    QFileDialog dialog(owner);
    prepare(dialog, sTitle, sCurrentPath);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(fileTypes(sFilter));
    return runFileDialog(dialog);
}

QString showSaveFileDialog(const QString &sTitle, const QString &sFilter, QWidget *owner,
                           const QString &sCurrentPath)
{
    Q_UNUSED(sFilter)
    QFileDialog dialog(owner);
    prepare(dialog, sTitle, sCurrentPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(fileTypes(QStringLiteral("All Files (*.*)|*.*")));
    return runFileDialog(dialog);
}

QString browseForFolder(const QString &sTitle, QWidget *owner, const QString &sCurrentPath)
{
    QFileDialog dialog(owner);
    prepare(dialog, sTitle, sCurrentPath);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty())
        return QString();
    // cleanPath drops a trailing separator except the root's own.
    return QDir::toNativeSeparators(QDir::cleanPath(chosen));
}
