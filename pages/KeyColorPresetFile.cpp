#include "KeyColorPresetFile.h"

#include "PagesLog.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace {
const QChar kEntryEnd = QLatin1Char('|');
const QChar kFieldSeparator = QLatin1Char('#');

int colorField(const QString &text, int id)
{
    const int value = text.toInt(); // 0 for a field that is no number
    const int clamped = std::clamp(value, 0, 255);
    if (clamped != value)
        qCWarning(lcPages) << "Preset colour value" << value << "of key" << id << "clamped to" << clamped;
    return clamped;
}
} // namespace

QString KeyColorPresetFile::defaultPath()
{
    return QDir::currentPath() + QStringLiteral("/config/settings.ini");
}

QString KeyColorPresetFile::userKey(int index) { return QStringLiteral("rgbPresuppose%1").arg(index + 1); }

QString KeyColorPresetFile::factoryKey(int index)
{
    return QStringLiteral("rootPresuppose%1").arg(index + 1);
}

QString KeyColorPresetFile::encode(const Colors &colors)
{
    QString value;
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) { // QMap: ascending key id
        const QColor &c = it.value();
        value += QStringLiteral("%1#%2#%3#%4|").arg(it.key()).arg(c.red()).arg(c.green()).arg(c.blue());
    }
    return value;
}

KeyColorPresetFile::Colors KeyColorPresetFile::decode(const QString &value)
{
    Colors colors;
    const QStringList parts = value.split(kEntryEnd);
    for (const QString &part : parts) {
        const QStringList fields = part.split(kFieldSeparator);
        if (fields.size() != 4)
            continue; // also the empty part after the last '|'
        const int id = fields.at(0).toInt();
        if (id < 0) {
            qCWarning(lcPages) << "Preset entry with key id" << id << "skipped";
            continue;
        }
        colors.insert(id, QColor(colorField(fields.at(1), id), colorField(fields.at(2), id),
                                 colorField(fields.at(3), id)));
    }
    return colors;
}

KeyColorPresetFile::KeyColorPresetFile(const QString &path)
    : m_path(path)
{
}

KeyColorPresetFile::Colors KeyColorPresetFile::read(const QString &key) const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    return decode(settings.value(key).toString());
}

bool KeyColorPresetFile::write(const QString &key, const Colors &colors) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(key, encode(colors));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcPages) << "Preset" << key << "not written to" << m_path;
        return false;
    }
    return true;
}
