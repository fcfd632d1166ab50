#pragma once

#include <QColor>
#include <QMap>
#include <QString>

// The per-key colour presets file: the six presets as the user has them
// ("rgbPresuppose1".."rgbPresuppose6") and the six factory presets
// ("rootPresuppose1".."rootPresuppose6"), at the top level of an INI file.
// A value lists its entries in ascending key id, each "id#red#green#blue|".
class KeyColorPresetFile
{
public:
    static constexpr int kPresetCount = 6;
    using Colors = QMap<int, QColor>;

    // "config/settings.ini" under the working directory, as it is now.
    static QString defaultPath();
    // Keys of preset `index` (0-based).
    static QString userKey(int index);
    static QString factoryKey(int index);

    static QString encode(const Colors &colors);
    // A part without exactly four '#'-separated fields is skipped, a field
    // that is no number reads as 0, colour values are clamped to 0..255 and
    // negative key ids skipped; a later entry for a key replaces an earlier.
    static Colors decode(const QString &value);

    explicit KeyColorPresetFile(const QString &path = defaultPath());

    // An empty map for a missing file or key.
    Colors read(const QString &key) const;
    // Stores the key and writes the file at once. False, with a warning,
    // when the file could not be written.
    bool write(const QString &key, const Colors &colors) const;

private:
    QString m_path;
};
