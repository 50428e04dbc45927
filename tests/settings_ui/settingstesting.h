#pragma once

#include "helpviewer.h"
#include "syncset.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// Finds a control by its object name; fails the test when it is missing.
template <typename T> T *control(const QObject *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qFatal("no control named %s", qPrintable(name));
    return found;
}

inline SyncSet makeSet(qint32 id, const QString &source, const QString &destination)
{
    SyncSet set;
    set.id = id;
    set.source = source;
    set.destination = destination;
    return set;
}

// The texts of one column of a list view, in the order it shows them.
inline QStringList columnTexts(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts.append(list->topLevelItem(row)->text(column));
    return texts;
}

inline void selectRowShowing(QTreeWidget *list, int column, const QString &text)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->text(column) == text) {
            list->setCurrentItem(list->topLevelItem(row));
            return;
        }
    }
    qFatal("no row shows %s", qPrintable(text));
}

// Clicks a column header the way the user does.
inline void clickHeader(QTreeWidget *list, int column)
{
    auto *header = list->header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// What an editor's header shows: window caption, frame caption, description, icon.
inline QStringList headerTexts(const QDialog *editor)
{
    return {editor->windowTitle(), control<QGroupBox>(editor, "Frame1")->title(),
            control<QLabel>(editor, "Label1")->text(),
            control<QLabel>(editor, "Image1")->property("iconPath").toString()};
}

// Records the help context numbers asked for while it lives.
class HelpRequests
{
public:
    HelpRequests()
    {
        setHelpObserver([this](QWidget *, qint32 number) { numbers.append(number); });
    }
    ~HelpRequests() { setHelpObserver(nullptr); }

    QList<qint32> numbers;
};

// Real files and folders to name as sources: "docs/" with two files, a hidden file, and
// "single.txt".
class SourceTree
{
public:
    SourceTree()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("docs"));
        for (const QString &name : {QStringLiteral("docs/a.txt"), QStringLiteral("docs/b.txt"),
                                    QStringLiteral("single.txt"), QStringLiteral(".hidden.txt")}) {
            QFile file(path(name));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot create %s", qPrintable(path(name)));
        }
    }

    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
};

// The picture an <img> of rich text carries inline as a data URL; a null image when none.
inline QImage inlinePictureOf(const QString &html)
{
    const QString prefix = QStringLiteral("data:image/png;base64,");
    const qsizetype at = html.indexOf(prefix);
    if (at < 0)
        return QImage();
    const qsizetype start = at + prefix.size();
    const QByteArray data =
        QByteArray::fromBase64(html.mid(start, html.indexOf(QLatin1Char('"'), start) - start).toLatin1());
    return QImage::fromData(data, "PNG");
}
