#pragma once

#include <QString>

class QWidget;

// Picks an existing file; "" on Cancel.
QString showOpenFileDialog(const QString &sTitle, const QString &sFilter, QWidget *owner = nullptr);
// Picks a file to write; never asks about replacing an existing file; "" on Cancel.
QString showSaveFileDialog(const QString &sTitle, const QString &sFilter, QWidget *owner = nullptr);
// Picks a folder; the path has no trailing separator; "" on Cancel.
QString browseForFolder(const QString &sTitle, QWidget *owner);
