/*
 * Stores maps from key id to colour, each map as the value of one key in an INI file. The file is
 * handled as lines of text, so that a write changes or adds only the lines of its own keys and
 * leaves other settings and comments in place. Reading goes through load, IniLines::value and
 * decode; writing loads the present file first, puts each encoded map in with IniLines::set and
 * replaces the file as a whole. No text is kept between calls, so each one works from the file on
 * disk.
 */
#include "KeyColorPresetFile.h"

#include "PagesLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace {
const QChar kEntryEnd = QLatin1Char('|');
const QChar kFieldSeparator = QLatin1Char('#');

// The file as lines, without their line ends, and where its top-level keys
// are.
struct IniLines {
    QList<QByteArray> lines;
    QByteArray newline = "\n";
    bool finalNewline = true;

    explicit IniLines(const QByteArray &text)
    {
        if (text.isEmpty())
            return;
        // One CRLF anywhere makes text() join all lines with CRLF.
        if (text.contains("\r\n"))
            newline = "\r\n";
        QByteArray body = text;
        finalNewline = body.endsWith('\n');
        // Otherwise split would add an empty last line: two lines that both end in a newline would
        // give three.
        if (finalNewline)
            body.chop(1);
        for (QByteArray line : body.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            lines << line;
        }
    }

    QByteArray text() const
    {
        QByteArray out = lines.join(newline);
        if (finalNewline && !lines.isEmpty())
            out += newline;
        return out;
    }

    static bool isSection(const QByteArray &trimmed) { return trimmed.startsWith('[') && trimmed.endsWith(']'); }

    // Calls `visit(index, key)` for each "key=value" line of the top level.
    template<typename Visit>
    void forTopLevel(Visit visit) const
    {
        // Lines before the first section count as top level, just as those under "[General]" do; a
        // key of the same name in another section is passed over.
        bool topLevel = true;
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray trimmed = lines.at(i).trimmed();
            if (isSection(trimmed)) {
                topLevel = trimmed == "[General]";
                continue;
            }
            const int equals = trimmed.indexOf('=');
            if (topLevel && equals > 0 && !trimmed.startsWith(';') && !trimmed.startsWith('#'))
                visit(i, trimmed.left(equals).trimmed());
        }
    }

    // The line of the key's value (the last one, as a reader takes it); -1.
    int lineOf(const QByteArray &key) const
    {
        int found = -1;
        forTopLevel([&](int index, const QByteArray &name) {
            if (name == key)
                found = index;
        });
        return found;
    }

    QByteArray value(const QByteArray &key) const
    {
        const int index = lineOf(key);
        if (index < 0)
            return QByteArray();
        const QByteArray &line = lines.at(index);
        // Cuts at the first '=', so later ones stay in the value.
        QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }

    void set(const QByteArray &key, const QByteArray &value)
    {
        const QByteArray line = key + '=' + value;
        const int index = lineOf(key);
        if (index >= 0) {
            lines[index] = line;
            return;
        }
        // After the last top-level key, else under a "[General]" there is,
        // else in a new "[General]" at the top.
        int last = -1;
        forTopLevel([&](int i, const QByteArray &) { last = i; });
        if (last < 0)
            last = lines.indexOf("[General]");
        if (last >= 0) {
            lines.insert(last + 1, line);
            return;
        }
        lines.insert(0, "[General]");
        lines.insert(1, line);
        // A blank line parts the new section from what was there: an "[Other]" that began the file
        // is now its fourth line.
        if (lines.size() > 2)
            lines.insert(2, QByteArray());
    }
};

// The file's bytes; empty for a missing file. False for a file that is there
// but cannot be read, which must not be written over.
bool load(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // readAll can return part of the file when an error occurs; only error() tells.
    return file.error() == QFileDevice::NoError;
}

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
    // Depends on the working directory at the time of the call.
    return QDir::currentPath() + QStringLiteral("/config/settings.ini");
}

QString KeyColorPresetFile::userKey(int index) { return QStringLiteral("rgbPresuppose%1").arg(index + 1); }

QString KeyColorPresetFile::factoryKey(int index)
{
    return QStringLiteral("rootPresuppose%1").arg(index + 1);
}

// A map with key 3 in red and key 4 in pure green becomes "3#255#0#0|4#0#255#0|"; an empty map
// becomes an empty string.
QString KeyColorPresetFile::encode(const Colors &colors)
{
    QString value;
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) { // QMap: ascending key id
        const QColor &c = it.value();
        value += QStringLiteral("%1#%2#%3#%4|").arg(it.key()).arg(c.red()).arg(c.green()).arg(c.blue());
    }
    return value;
}

// Reverses encode. Entries without four fields or with a negative id are dropped and the rest
// kept; a repeated id takes its last colour. "4#0#300#0|" gives key 4 a green of 255.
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

// A file that cannot be opened, a missing file and a missing key all give an empty map; only the
// first is logged.
KeyColorPresetFile::Colors KeyColorPresetFile::read(const QString &key) const
{
    QByteArray bytes;
    if (!load(m_path, bytes))
        qCWarning(lcPages) << "Presets not read: cannot read" << m_path;
    return decode(QString::fromUtf8(IniLines(bytes).value(key.toUtf8())));
}

bool KeyColorPresetFile::write(const QString &key, const Colors &colors) const
{
    return write(QMap<QString, Colors>{{key, colors}});
}

// All entries share one load and one save, so either all of them reach the file or none does.
bool KeyColorPresetFile::write(const QMap<QString, Colors> &entries) const
{
    QByteArray bytes;
    if (!load(m_path, bytes)) {
        qCWarning(lcPages) << "Presets not written: cannot read" << m_path;
        return false;
    }
    IniLines file(bytes);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        file.set(it.key().toUtf8(), encode(it.value()).toUtf8());
    // QSaveFile does not create the folder; a failure here shows when open() fails.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile out(m_path);
    // The data goes to a temporary file that takes the old one's place at commit(), so after a
    // failed step the previous presets are still there. The order of the tests matters: commit()
    // may run only once the write has succeeded.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.text()) < 0 || !out.commit()) {
        qCWarning(lcPages) << "Presets" << entries.keys() << "not written to" << m_path << out.errorString();
        return false;
    }
    return true;
}
