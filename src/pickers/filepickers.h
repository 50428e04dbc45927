#pragma once

#include <QString>

class QWidget;

// Every picker opens in the folder of sCurrentPath (the path the box it fills holds now) when
// that folder exists, else on the user's desktop folder, or at home where there is none.

// Picks an existing file; "" on Cancel.
QString showOpenFileDialog(const QString &sTitle, const QString &sFilter, QWidget *owner = nullptr,
                           const QString &sCurrentPath = QString());
// Picks a file to write; never asks about replacing an existing file; "" on Cancel.
QString showSaveFileDialog(const QString &sTitle, const QString &sFilter, QWidget *owner = nullptr,
                           const QString &sCurrentPath = QString());
// Picks a folder; the path has no trailing separator; "" on Cancel.
QString browseForFolder(const QString &sTitle, QWidget *owner, const QString &sCurrentPath = QString());
