/*
 * Binds QSettings to one relative INI file and its codec.
 */
#include "SystemConfig.h"

SystemConfig::SystemConfig(QObject *parent)
    : QSettings(QStringLiteral("sysConfig.ini"), QSettings::IniFormat, parent)
{
    setIniCodec("utf-8");
}
