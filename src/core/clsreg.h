#pragma once

#include <QString>

// Per-user store of named string values under key paths. A key path such as
// "Software\Harbelin\Folvex" is the INI file $XDG_CONFIG_HOME/Harbelin/Folvex.conf, and its
// values live under [General]. Results are error codes: 0 for success.
class clsReg
{
public:
    enum RootKey { HKEY_CURRENT_USER };

    static constexpr int ERROR_SUCCESS = 0;
    static constexpr int ERROR_FILE_NOT_FOUND = 2;

    // The value's text; sDefault for a missing file, a missing value or a value that is
    // not a plain string.
    QString getString(RootKey hKey, const QString &sPath, const QString &sValue,
                      const QString &sDefault) const;
    // Creates the file and its folders when missing; the file is never left half-written.
    // A file that exists but cannot be read is left as it is, and its error returned.
    int setString(RootKey hKey, const QString &sPath, const QString &sValue, const QString &sData) const;
    // ERROR_FILE_NOT_FOUND when the value does not exist; a file that cannot be read
    // gives its error, as for setString.
    int deleteValue(RootKey hKey, const QString &sPath, const QString &sValue) const;

    // The file that holds a key path.
    static QString fileForKey(const QString &sPath);
};
