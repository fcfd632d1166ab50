// presetgen <table> <settings file>: brings the factory per-key colour
// presets of the presets file up to the table (see factory-presets.txt).
// A missing file is written with the table as both the factory and the
// user's presets. In an existing one only a factory preset that differs from
// the table is written, with the user's preset of that number where the user
// never changed it (it still equals the old factory one); presets the user
// painted and everything else in the file stay. A file already up to date is
// not touched. Build tool, run by every build; not shipped alone.

#include "KeyColorPresetFile.h"
#include "KeyType.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

using Colors = KeyColorPresetFile::Colors;

struct TableError {
    QString text;
};

[[noreturn]] void fail(int line, const QString &text)
{
    throw TableError{QStringLiteral("line %1: %2").arg(line).arg(text)};
}

int number(const QString &text, int minimum, int maximum, int line)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        fail(line, QStringLiteral("\"%1\" is no number from %2 to %3").arg(text).arg(minimum).arg(maximum));
    return value;
}

// The keys a rule names, ascending; only keys the program knows.
QList<int> keysOf(const QString &keyList, const QList<int> &allKeys, int line)
{
    if (keyList == QLatin1String("*"))
        return allKeys;
    QList<int> keys;
    for (const QString &part : keyList.split(QLatin1Char(','))) {
        const QStringList bounds = part.split(QLatin1Char('-'));
        if (bounds.size() > 2)
            fail(line, QStringLiteral("bad key range \"%1\"").arg(part));
        const int first = number(bounds.first(), 0, KeyTypeLast, line);
        const int last = number(bounds.last(), first, KeyTypeLast, line);
        for (int key = first; key <= last; ++key) {
            if (allKeys.contains(key) && !keys.contains(key))
                keys.append(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void applyRule(Colors &preset, const QStringList &fields, const QList<int> &allKeys, int line)
{
    const QList<int> keys = keysOf(fields.at(1), allKeys, line);
    if (fields.size() == 5 && fields.at(2) == QLatin1String("hue")) {
        const int from = number(fields.at(3), 0, 359, line);
        const int to = number(fields.at(4), 0, 359, line);
        for (int i = 0; i < keys.size(); ++i) {
            const double t = keys.size() > 1 ? double(i) / (keys.size() - 1) : 0.0;
            const int hue = int(std::lround(from + (to - from) * t)) % 360;
            preset.insert(keys.at(i), QColor::fromHsv(hue, 255, 255).toRgb());
        }
        return;
    }
    if (fields.size() != 5)
        fail(line, QStringLiteral(
                       "expected <preset> <keys> <red> <green> <blue> or <preset> <keys> hue <from> <to>"));
    const QColor color(number(fields.at(2), 0, 255, line), number(fields.at(3), 0, 255, line),
                       number(fields.at(4), 0, 255, line));
    for (int key : keys)
        preset.insert(key, color);
}

QList<Colors> readTable(const QString &path, const QList<int> &allKeys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw TableError{QStringLiteral("cannot open ") + path};
    QList<Colors> presets;
    for (int i = 0; i < KeyColorPresetFile::kPresetCount; ++i)
        presets.append(Colors());
    QTextStream in(&file);
    int line = 0;
    while (!in.atEnd()) {
        ++line;
        const QString text = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (text.isEmpty())
            continue;
        const QStringList fields = text.split(QRegularExpression(QStringLiteral("\\s+")));
        if (fields.size() < 2)
            fail(line, QStringLiteral("a rule needs a preset, keys and a colour"));
        const int preset = number(fields.at(0), 1, KeyColorPresetFile::kPresetCount, line);
        applyRule(presets[preset - 1], fields, allKeys, line);
    }
    for (int i = 0; i < presets.size(); ++i) {
        for (int key : allKeys) {
            if (!presets.at(i).contains(key))
                throw TableError{QStringLiteral("preset %1 leaves key %2 uncoloured").arg(i + 1).arg(key)};
            if (presets.at(i).value(key) == QColor(0, 0, 0))
                throw TableError{QStringLiteral("preset %1 colours key %2 black").arg(i + 1).arg(key)};
        }
    }
    return presets;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: presetgen <table> <settings file>\n");
        return 2;
    }
    const QString table = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);

    initKeyNameMap();
    QList<int> allKeys;
    for (auto it = g_keyNameMap.cbegin(); it != g_keyNameMap.cend(); ++it) {
        if (it.key() >= 0)
            allKeys.append(it.key());
    }

    QList<Colors> presets;
    try {
        presets = readTable(table, allKeys);
    } catch (const TableError &error) {
        std::fprintf(stderr, "presetgen: %s: %s\n", argv[1], qPrintable(error.text));
        return 1;
    }

    const KeyColorPresetFile file(output);
    const bool fresh = !QFile::exists(output);
    QMap<QString, Colors> changes;
    for (int i = 0; i < presets.size(); ++i) {
        // Compared as stored: colours from hues carry more than 8 bits.
        const QString factory = KeyColorPresetFile::encode(presets.at(i));
        const QString oldFactory = KeyColorPresetFile::encode(file.read(KeyColorPresetFile::factoryKey(i)));
        if (!fresh && oldFactory == factory)
            continue;
        changes.insert(KeyColorPresetFile::factoryKey(i), presets.at(i));
        const QString user = KeyColorPresetFile::encode(file.read(KeyColorPresetFile::userKey(i)));
        if (user.isEmpty() || user == oldFactory)
            changes.insert(KeyColorPresetFile::userKey(i), presets.at(i));
    }
    if (changes.isEmpty())
        return 0;
    if (!file.write(changes)) {
        std::fprintf(stderr, "presetgen: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("presetgen: %s: %s\n", argv[2], qPrintable(QStringList(changes.keys()).join(QLatin1Char(' '))));
    return 0;
}
