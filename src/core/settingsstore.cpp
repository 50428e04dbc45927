/*
 * Keeps every option as a text value under HKEY_CURRENT_USER through clsReg, and turns those texts
 * into the fields of SettingsRecord. Reads go through getSetting and the text converters, so a
 * stored value that does not convert falls back to the converted default instead of failing.
 * Writes go through saveSetting, which makes booleans and integers into texts the converters read
 * back. The two read functions fill separate parts of the record, and values that cannot be meant
 * when negative or zero are clamped as they are read.
 */
#include "settingsstore.h"

#include "clsreg.h"
#include "settingsrecord.h"

#include <cmath>
#include <limits>

QString settingsKeyPath()
{
    return QStringLiteral("Software\\Harbelin\\Folvex");
}

QString getSetting(const QString &valueName, const QString &defaultText)
{
    return clsReg().getString(clsReg::HKEY_CURRENT_USER, settingsKeyPath(), valueName, defaultText);
}

bool isSettingStored(const QString &valueName)
{
    // No stored text starts with a control character: the store writes only what it was given,
    // and the settings dialogs never give one.
    const QString missing = QStringLiteral("\x01missing");
    return getSetting(valueName, missing) != missing;
}

int saveSetting(const QString &valueName, bool value)
{
    // Writes "1" or "0", which settingToBool reads back as true or false.
    return saveSetting(valueName, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int saveSetting(const QString &valueName, qint32 value)
{
    return saveSetting(valueName, QString::number(value));
}

int saveSetting(const QString &valueName, const QString &value)
{
    return clsReg().setString(clsReg::HKEY_CURRENT_USER, settingsKeyPath(), valueName, value);
}

namespace {

bool toNumber(const QString &text, double &number)
{
    bool ok = false;
    number = text.trimmed().toDouble(&ok);
    // Only a finite result counts, so a text that converts to infinity or not-a-number falls back
    // like text that is no number at all.
    return ok && std::isfinite(number);
}

// Converts the default text the same way as a stored one.
bool boolSetting(const QString &name, const QString &defaultText)
{
    // Example: a stored "yes" for "advstar" is unreadable, so the default "1" decides and the
    // result is true; an unreadable default itself gives false.
    return settingToBool(getSetting(name, defaultText), settingToBool(defaultText, false));
}

qint32 intSetting(const QString &name, const QString &defaultText)
{
    // An unreadable stored text such as "15 min" gives the default's number, and an unreadable
    // default gives 0.
    return settingToInt(getSetting(name, defaultText), settingToInt(defaultText, 0));
}

} // namespace

bool settingToBool(const QString &text, bool fallback)
{
    // Trimmed "True" or "False" in any letter case is taken as it is; any other text must be a
    // finite number, where only zero is false: " 2.5 " gives true and "0.0" gives false.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    double number = 0;
    if (!toNumber(t, number))
        return fallback;
    return number != 0;
}

qint32 settingToInt(const QString &text, qint32 fallback)
{
    bool ok = false;
    // Only a whole decimal number in qint32's range is taken: "7" gives 7, while "7.0", "0x7" and
    // "3000000000" give fallback.
    const qlonglong n = text.trimmed().toLongLong(&ok, 10);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return fallback;
    return qint32(n);
}

void readAdvancedSettings(SettingsRecord &record)
{
    AdvancedSettings &a = record.advanced;
    a.startWithWindows = boolSetting(QStringLiteral("advstar"), QStringLiteral("1"));
    a.showSplash = boolSetting(QStringLiteral("advstsp"), QStringLiteral("0"));
    a.quickSync = boolSetting(QStringLiteral("advquis"), QStringLiteral("0"));
    a.eventLog.enabled = boolSetting(QStringLiteral("advevlo"), QStringLiteral("0"));
    a.eventLog.fileName = getSetting(QStringLiteral("advevfi"), QString());
}

void readRemainingSettings(SettingsRecord &record, const QDateTime &now)
{
    TimingSettings &t = record.timing;
    record.enabled = boolSetting(QStringLiteral("folvexe"), QStringLiteral("0"));
    t.recursive = boolSetting(QStringLiteral("timrecb"), QStringLiteral("1"));
    t.recursiveMinutes = intSetting(QStringLiteral("timrecm"), QStringLiteral("15"));
    t.specified.day = intSetting(QStringLiteral("timsped"), QStringLiteral("0"));
    // An unset specified time reads as the hour and minute of the moment passed in.
    t.specified.hour = intSetting(QStringLiteral("timspeh"), QString::number(now.time().hour()));
    t.specified.minute = intSetting(QStringLiteral("timspem"), QString::number(now.time().minute()));
    record.warnDestinationNotFound = boolSetting(QStringLiteral("ward404"), QStringLiteral("1"));
    record.warnDestinationFull = boolSetting(QStringLiteral("wardful"), QStringLiteral("1"));
    record.warnSourceNotFound = boolSetting(QStringLiteral("wars404"), QStringLiteral("1"));
    record.copyChangedOnly = boolSetting(QStringLiteral("chgonly"), QStringLiteral("0"));
    // A negative count of days cannot be meant: it warns of nothing, as 0 does.
    record.advanced.staleDays = qMax(0, intSetting(QStringLiteral("advstal"), QStringLiteral("0")));
    record.advanced.makeUpMissedRuns = boolSetting(QStringLiteral("advmiss"), QStringLiteral("0"));
    // A negative wait cannot be meant either: it waits for ever, as 0 does.
    record.advanced.answerWaitMinutes = qMax(0, intSetting(QStringLiteral("advwait"), QStringLiteral("10")));
    record.advanced.lowPriority = boolSetting(QStringLiteral("advlowp"), QStringLiteral("0"));
    record.advanced.holdOnBattery = boolSetting(QStringLiteral("advbatt"), QStringLiteral("0"));
    // A quiet period shorter than a second would run at every change.
    record.advanced.quietSeconds = qMax(1, intSetting(QStringLiteral("advquie"), QStringLiteral("60")));
    t.onDriveConnected = boolSetting(QStringLiteral("timdriv"), QStringLiteral("0"));
}
