/*
 * Converts macros between lists of steps and CSV text. read checks the header, then takes each
 * line through splitFields, isKnownLabel and parseDelay, dropping and recording the lines it
 * cannot use. encode does the reverse, and write puts its bytes on disk. readByName checks the
 * name before a path is built from it.
 */
#include "MacroFile.h"

#include "KeyAssignLog.h"
#include "KeyType.h"
#include "PlainFileName.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>

namespace {

// Shared by encode and read, so the header written is the one accepted.
const QStringList kHeader{QStringLiteral("Key"), QStringLiteral("Key UP/DOWN"), QStringLiteral("Delay(ms)")};
const QString kDown = QStringLiteral("DOWN");
const QString kUp = QStringLiteral("UP");
const QString kSuffix = QStringLiteral(".csv");
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr char kLineEnd[] = "\r\n";

// Splits one line at "," honouring fields in double quotes ("" inside them
// is one quote) and drops empty fields, so old unquoted lines read as they
// always did. False for a quote left open.
bool splitFields(const QString &line, QStringList *fields)
{
    QString current;
    bool inQuotes = false;
    bool quotedField = false;
    // Example: the line ",",DOWN,10 gives the fields , and DOWN and 10, because the first comma
    // falls inside quotes and is kept as text.
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            // A doubled quote adds one quote and skips the second; a single one ends the quoted
            // part.
            if (c != QLatin1Char('"'))
                current += c;
            else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                current += line.at(++i);
            else
                inQuotes = false;
        } else if (c == QLatin1Char('"') && current.isEmpty() && !quotedField) {
            inQuotes = quotedField = true;
        } else if (c == QLatin1Char(',')) {
            fields->append(current);
            current.clear();
            quotedField = false;
        } else {
            current += c;
        }
    }
    if (inQuotes)
        return false;
    fields->append(current);
    // So A,DOWN,10, with its trailing comma still has three fields, while A,DOWN, has two and is
    // skipped by read.
    fields->removeAll(QString());
    return true;
}

// A label that is a single quote is written as four: one doubled, inside an enclosing pair.
// splitFields turns that back into one.
QString quoted(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')))
        return field;
    QString text = field;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

int parseDelay(const QString &field)
{
    bool ok = false;
    // Parsed as 64 bits so that a value too big for int is clamped, not refused: 5000000000 gives
    // 4095 and -5 gives 0. Text that is no number gives 0.
    const qlonglong value = field.toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qlonglong>(value, 0, MacroFile::kMaxDelayMs));
}

} // namespace

MacroFile::ReadResult MacroFile::read(const QString &path)
{
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcKeyAssign) << "macro file not opened:" << path << file.errorString();
        result.status = Status::CannotOpen;
        return result;
    }
    // A byte-order mark switches the stream from the local code page.
    QTextStream in(&file);
    in.setCodec(QTextCodec::codecForLocale());
    in.setAutoDetectUnicode(true);

    QStringList header;
    // An empty file counts as a bad header. The names must match exactly, case included.
    if (in.atEnd() || !splitFields(in.readLine(), &header) || header != kHeader) {
        qCWarning(lcKeyAssign) << "macro file header not valid:" << path;
        result.status = Status::BadHeader;
        return result;
    }
    result.status = Status::Ok;
    // The limit counts accepted steps, not lines; a file cut off here still reports Ok.
    while (!in.atEnd() && result.steps.size() < kMaxReadSteps) {
        QStringList fields;
        if (!splitFields(in.readLine(), &fields) || fields.size() != 3) {
            ++result.skippedLines;
            continue;
        }
        if (!isKnownLabel(fields.at(0))) {
            qCWarning(lcKeyAssign) << "macro step dropped, unknown key label" << fields.at(0) << "in" << path;
            // Kept apart from skippedLines, which counts lines of the wrong shape.
            result.unknownLabels.append(fields.at(0));
            continue;
        }
        MACRO_Key step;
        step.keyName = fields.at(0);
        // Any other second field reads as a key-up.
        step.keyDown = fields.at(1) == kDown;
        step.delay = parseDelay(fields.at(2));
        result.steps.append(step);
    }
    return result;
}

MacroFile::ReadResult MacroFile::readByName(const QString &name)
{
    if (!isValidName(name)) {
        qCWarning(lcKeyAssign) << "macro name is not a plain file name:" << name;
        ReadResult result;
        result.status = Status::InvalidName;
        return result;
    }
    return read(pathFor(folderPath(), name));
}

QByteArray MacroFile::encode(const QList<MACRO_Key> &steps)
{
    QString text = kHeader.join(QLatin1Char(',')) + QLatin1String(kLineEnd);
    for (const MACRO_Key &step : steps) {
        text += quoted(step.keyName) + QLatin1Char(',') + (step.keyDown ? kDown : kUp) + QLatin1Char(',')
                + QString::number(clampDelay(step.delay)) + QLatin1String(kLineEnd);
    }
    // The mark has to come first: it is what makes read choose UTF-8 over the local code page.
    return QByteArray(kUtf8Bom) + text.toUtf8();
}

bool MacroFile::write(const QString &path, const QList<MACRO_Key> &steps, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure in an
    // earlier step, which skips the commit, leaves the old file alone.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(encode(steps)) >= 0 && file.commit();
    if (!written) {
        qCWarning(lcKeyAssign) << "macro file not written:" << path << file.errorString();
        if (error)
            *error = file.errorString();
    }
    return written;
}

// Worked out on each call, so it follows a change of working directory.
QString MacroFile::folderPath() { return QDir::currentPath() + QStringLiteral("/Macro"); }

QString MacroFile::pathFor(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name + kSuffix;
}

bool MacroFile::isValidName(const QString &name) { return PlainFileName::isValid(name); }

QString MacroFile::nameOfFile(const QString &fileName)
{
    // The match is case-sensitive: a.csv gives a, while a.CSV comes back whole.
    if (fileName.endsWith(kSuffix))
        return fileName.left(fileName.size() - kSuffix.size());
    return fileName;
}

bool MacroFile::isKnownLabel(const QString &label)
{
    // The label must survive the trip to a key type and back, so whatever getKeyType returns for
    // an unknown label, a different name gives it away.
    return !label.isEmpty() && getKeyName(getKeyType(label)) == label;
}

int MacroFile::clampDelay(int ms) { return std::clamp(ms, 0, kMaxDelayMs); }
