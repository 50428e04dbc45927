#pragma once

#include <QDateTime>
#include <QString>

struct SettingsRecord;

// The key path of the program's settings.
QString settingsKeyPath();

// The stored text of a value, or defaultText when it is missing or not a plain string.
QString getSetting(const QString &valueName, const QString &defaultText);

// Whether a value has been stored as a plain string; one that is missing, or is not such a
// string, has never been stored in a form the program can read.
bool isSettingStored(const QString &valueName);

// Writes one value: booleans as "1"/"0", integers in decimal, strings as they are.
// Returns 0 or the error number; nothing is shown.
int saveSetting(const QString &valueName, bool value);
int saveSetting(const QString &valueName, qint32 value);
int saveSetting(const QString &valueName, const QString &value);
int saveSetting(const QString &valueName, const char *value) = delete;

// Stored-text conversions. A text that does not convert gives fallback.
bool settingToBool(const QString &text, bool fallback);
qint32 settingToInt(const QString &text, qint32 fallback);

// Reads "advstar", "advstsp", "advquis", "advevlo", "advevfi" in this order.
void readAdvancedSettings(SettingsRecord &record);
// Reads the nine remaining values in start-up order, then "chgonly", "advstal", "advmiss"
// and "advwait"; the specified time defaults to now.
void readRemainingSettings(SettingsRecord &record, const QDateTime &now);
