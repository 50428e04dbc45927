#pragma once

#include <QString>

// A numbered run-time error: what operations of the program raise and report.
struct RunError {
    int number = 0;
    QString description;
    QString source = QStringLiteral("Folvex");

    bool isError() const { return number != 0; }
};

// The error numbers the program tests or reports by name.
namespace ErrorNumber {
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int DeviceIo = 57;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
} // namespace ErrorNumber

// An error with the program's own description of a known number.
RunError runError(int number, const QString &detail = QString());

// Maps an errno value onto the familiar numbers (ENOENT 53, ENOTDIR 76, EACCES 70,
// ENOSPC 61, EIO 57, EROFS 75; anything else keeps its own number), with the system's text.
RunError errorFromErrno(int err, const QString &path = QString());
