#pragma once

#include <QSettings>

// "sysConfig.ini" in the working directory (INI, UTF-8), shared with the
// updater. Create one for a read or a write and drop it: the file is written
// when an object that changed it is destroyed.
class SystemConfig : public QSettings
{
public:
    explicit SystemConfig(QObject *parent = nullptr);
};
