#pragma once

#include <QColor>
#include <QMap>
#include <QString>

// The per-key colour presets file: the six presets as the user has them
// ("rgbPresuppose1".."rgbPresuppose6") and the six factory presets
// ("rootPresuppose1".."rootPresuppose6"), at the top level of an INI file
// (before any section, or under "[General]"). A value lists its entries in
// ascending key id, each "id#red#green#blue|".
//
// A write changes only the lines of the keys it writes and keeps every
// other line as it stands, a malformed one included; the file is replaced in
// one step. A line "[..." without its "]" starts no section.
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
    // when the file could not be written; then it is as it was.
    bool write(const QString &key, const Colors &colors) const;
    // Several keys in one write.
    bool write(const QMap<QString, Colors> &entries) const;

private:
    QString m_path;
};
