/*
 * Keeps keyboard profiles as JSON objects by id, with the paths of their files, and sends a chosen
 * one to the keyboard section by section. SelectCurrentProfile copies a stored profile into the
 * working copy, m_currentProfile, and emits signals for its sections. The Update methods change
 * that working copy, not the stored one, and SaveCurrentProfile writes it to the profile's file.
 * Importing, copying, renaming and deleting work on the store and the path map, where a profile
 * without a path has no file yet. Id 0 stands for no profile.
 */
#include "ProfileManager.h"

#include "ChangeFeedback.h"
#include "KB2ActionData.h"

#include "AdvancedKeyEntry.h"
#include "AdvancedKeyTypes.h"
#include "AppLog.h"
#include "PlainFileName.h"
#include "ProfileFile.h"
#include "ProfileProgress.h"

#include "KB2Records.h"
#include "ThreadCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr int kProgressDone = 100;

const QString kProfileName = QStringLiteral("ProfileName");
const QString kKeyboardRGB = QStringLiteral("KeyboardRGB");
const QString kKeyPerformance = QStringLiteral("KeyPerformance");
const QString kKeyCustom = QStringLiteral("KeyCustom");
const QString kKeyTouchDB = QStringLiteral("KeyTouchDB");
const QString kAdvancedKey = QStringLiteral("AdvancedKey");

// The key of one Fn layer inside KeyCustom: layer 2 gives "fn2-layout".
QString layerName(int layer) { return QStringLiteral("fn%1-layout").arg(layer); }

// The profile's name is its file's name up to the first dot.
QString nameOfFile(const QString &fileName) { return QFileInfo(fileName).baseName(); }

bool writeProfile(const QString &path, const QJsonObject &profile)
{
    QString error;
    if (ProfileFile::write(path, profile, error))
        return true;
    qCWarning(lcApp) << "配置文件写入失败：" << path << error;
    return false;
}

const QString kMacroName = QStringLiteral("macroName");

// The name alone is not enough: the entry's bindItem must also map to the macro type, so a
// macroName in an entry of another type does not match.
bool playsMacro(const QJsonValue &member, const QString &macroName)
{
    const QJsonObject entry = member.toObject();
    const AdvancedKeyType *type =
        AdvancedKeyTypes::ofProfileItem(entry.value(QStringLiteral("bindItem")).toString());
    return type && type->type == BindMACRO && entry.value(kMacroName).toString() == macroName;
}

bool namesMacro(const QJsonObject &profile, const QString &macroName)
{
    const QJsonObject advanced = profile.value(kAdvancedKey).toObject();
    return std::any_of(advanced.begin(), advanced.end(),
                       [&](const QJsonValue &member) { return playsMacro(member, macroName); });
}

// False when the profile does not name the macro.
bool renameMacro(QJsonObject &profile, const QString &oldName, const QString &newName)
{
    QJsonObject advanced = profile.value(kAdvancedKey).toObject();
    bool renamed = false;
    for (auto it = advanced.begin(); it != advanced.end(); ++it) {
        if (!playsMacro(it.value(), oldName))
            continue;
        // toObject() gives a copy, so the changed entry is assigned back to its member, and the
        // changed section is put back into the profile after the loop. Without either step the new
        // name would be lost.
        QJsonObject entry = it.value().toObject();
        entry.insert(kMacroName, newName);
        it.value() = entry;
        renamed = true;
    }
    if (renamed)
        profile.insert(kAdvancedKey, advanced);
    return renamed;
}

} // namespace

ProfileManager *ProfileManager::instance()
{
    assertGuiThread(Q_FUNC_INFO);
    static ProfileManager *manager = new ProfileManager;
    return manager;
}

ProfileManager::ProfileManager(QObject *parent)
    : QObject(parent)
{
}

// Taken from the working directory at each call, not from the program's folder. Callers append a
// file name directly and rely on the closing slash.
QString ProfileManager::profileFolder() { return QDir::currentPath() + QStringLiteral("/LocalProfile/"); }

QJsonObject ProfileManager::CreateDefaultProfile()
{
    // Only the lighting section is filled. When such a profile is selected, emitSections skips the
    // performance, layout and touch sections and sends the clear signal for the advanced keys.
    const QJsonObject rgb{{QStringLiteral("rgb-mode"), 0},
                          {QStringLiteral("rgb-luminance"), 4},
                          {QStringLiteral("rgb-speed"), 4},
                          {QStringLiteral("rgb-sleep"), 1},
                          {QStringLiteral("rgb-direction"), false}};
    return {{kKeyboardRGB, rgb}};
}

void ProfileManager::setProgress(ProfileProgress *progress)
{
    assertGuiThread(Q_FUNC_INFO);
    m_progress = progress;
}

int ProfileManager::currentId() const
{
    assertGuiThread(Q_FUNC_INFO);
    return m_currentId;
}

QJsonObject ProfileManager::currentProfile() const
{
    assertGuiThread(Q_FUNC_INFO);
    QMutexLocker locker(&m_mutex);
    return m_currentProfile;
}

QJsonObject ProfileManager::profile(int id) const
{
    assertGuiThread(Q_FUNC_INFO);
    // The stored copy: edits made through the Update methods show in currentProfile(), not here.
    // An unknown id gives an empty object.
    return m_profilesList.value(id);
}

QString ProfileManager::profilePath(int id) const
{
    assertGuiThread(Q_FUNC_INFO);
    return m_profilePaths.value(id);
}

QList<int> ProfileManager::profileIds() const
{
    assertGuiThread(Q_FUNC_INFO);
    QList<int> ids = m_profilesList.keys();
    // storeNew counts upwards, so sorting puts the profiles in the order in which they were added.
    std::sort(ids.begin(), ids.end());
    return ids;
}

int ProfileManager::ProfileIdForFile(const QString &fileName) const
{
    assertGuiThread(Q_FUNC_INFO);
    return idForPath(profileFolder() + fileName);
}

// --- selection ---------------------------------------------------------------

void ProfileManager::SelectCurrentProfile(int nTargetId)
{
    assertGuiThread(Q_FUNC_INFO);
    qCDebug(lcApp) << "切换配置内容：" << nTargetId;
    QJsonObject profile;
    {
        // The lock ends with this block, before any signal goes out, so a handler may call
        // currentProfile() or an Update method, which take the same mutex.
        QMutexLocker locker(&m_mutex);
        m_currentId = nTargetId;
        m_currentProfile = m_profilesList.value(nTargetId);
        profile = m_currentProfile;
    }
    // An unknown id or an empty profile still becomes the current one, but nothing is sent for it.
    if (profile.isEmpty())
        return;
    if (!m_model) {
        emitSections(profile);
        return;
    }
    // Set before the sections go out, because a handler may report 100 while they are being sent.
    // reportProgress then keeps that text in m_doneText, and finishProgress shows it once the
    // result is known. Clearing the text first keeps an earlier switch's message from appearing
    // for this one.
    m_awaitingAnswers = true;
    m_doneText.clear();
    // The first callback holds the local `profile` by reference, so it has to run before this
    // method returns. The second captures only `this` and may come later.
    m_model->runChange(
        this, [this, &profile] { emitSections(profile); },
        [this](KB2ChangeResult result) {
            if (!result.ok())
                qCWarning(lcApp) << "profile not taken by the keyboard:" << result.outcome;
            finishProgress(result.ok() ? QString() : ChangeFeedback::failureText(result));
        });
}

void ProfileManager::finishProgress(const QString &failure)
{
    // Cleared first: with the flag still set, the reportProgress call below would put the text
    // aside again instead of showing it.
    m_awaitingAnswers = false;
    if (failure.isEmpty() && !m_doneText.isEmpty()) {
        reportProgress(m_doneText, kProgressDone);
        return;
    }
    if (!m_progress)
        return;
    // No section asked anything of the keyboard: the popup must not wait.
    m_progress->finishWithMessage(failure.isEmpty() ? tr("该配置没有可下发的内容。") : failure);
    m_progress->setValue(kProgressDone);
}

void ProfileManager::emitSections(const QJsonObject &profile)
{
    // The handlers queue their requests inside each emit, so this order is
    // the order in which the sections reach the keyboard.
    const QJsonValue rgb = profile.value(kKeyboardRGB);
    // A section that is missing or not an object is skipped without a signal, here and for the
    // next three.
    if (rgb.isObject())
        emit sigUIProfileColorLights(rgb.toObject().toVariantHash());

    const QJsonValue performance = profile.value(kKeyPerformance);
    if (performance.isObject()) {
        reportProgress(tr("正在下发RGB和性能参数，请稍等..."), 15);
        emit sigUIProfileSensitivity(performance.toObject().toVariantHash());
    }

    const QJsonValue custom = profile.value(kKeyCustom);
    if (custom.isObject()) {
        reportProgress(tr("正在下发按键模式数据，请稍等..."), 30);
        emit sigUIProfileLayoutKey(custom.toObject().toVariantHash());
    }

    const QJsonValue touch = profile.value(kKeyTouchDB);
    if (touch.isObject()) {
        reportProgress(tr("正在下发自定义按键数据，请稍等..."), 60);
        emit sigUIProfileLayoutDB(touch.toObject().toVariantHash());
    }

    reportProgress(tr("正在下发高级键参数，请稍等..."), 80);
    const QJsonValue advanced = profile.value(kAdvancedKey);
    // Unlike the other sections, a missing one is not passed over in silence: the clear signal
    // tells the receivers that this profile binds no advanced keys.
    if (advanced.isObject())
        emit sigUIProfileAdvancedKey(advanced.toObject().toVariantHash());
    else
        emit sigUIProfileClearAdvancedKey();

    emit sigUIProfileKeyColorClear();
}

void ProfileManager::reportProgress(const QString &text, int value)
{
    assertGuiThread(Q_FUNC_INFO);
    // The steps 15, 30, 60 and 80 of emitSections go straight to the popup. A value of 100 passes
    // only when no answers are awaited, that is, without a model or after finishProgress has
    // cleared the flag.
    if (value >= kProgressDone && m_awaitingAnswers) {
        // Sent is not done: the keyboard's answers decide.
        m_doneText = text;
        return;
    }
    if (!m_progress)
        return;
    m_progress->setText(text);
    m_progress->setValue(value);
}

// --- the store and the files --------------------------------------------------

bool ProfileManager::holds(int id) const { return id != 0 && !m_profilesList.value(id).isEmpty(); }

int ProfileManager::storeNew(const QJsonObject &profile, const QString &path)
{
    // The counter goes up before use and is not lowered by a delete, so the id of a deleted
    // profile does not come back for another one.
    const int id = ++m_profileCount;
    m_profilesList.insert(id, profile);
    // Without a path no entry is made, so idForPath cannot find the profile and saving it writes
    // no file.
    if (!path.isEmpty())
        m_profilePaths.insert(id, path);
    return id;
}

int ProfileManager::idForPath(const QString &path) const
{
    // Both sides are cleaned, so "LocalProfile//a.kb" and "LocalProfile/a.kb" count as one file.
    // Only texts are compared; the disk is not asked. 0 means that no profile has this path.
    const QString wanted = QDir::cleanPath(path);
    for (auto it = m_profilePaths.cbegin(); it != m_profilePaths.cend(); ++it) {
        if (QDir::cleanPath(it.value()) == wanted)
            return it.key();
    }
    return 0;
}

bool ProfileManager::readFromFolder(const QString &fileName, QJsonObject &profile) const
{
    // Checked before the path is put together, so a name containing a slash is refused and not
    // looked up in another folder.
    if (!PlainFileName::isValid(fileName)) {
        qCWarning(lcApp) << "配置文件名无效：" << fileName;
        return false;
    }
    const QString path = profileFolder() + fileName;
    QString error;
    if (!ProfileFile::read(path, profile, error)) {
        qCWarning(lcApp) << "配置文件无法读取：" << path << error;
        return false;
    }
    return true;
}

int ProfileManager::adopt(const QString &fileName, QJsonObject profile)
{
    const QString path = profileFolder() + fileName;
    // The file's name wins over the name stored inside: "fps.v2.kb" is listed as "fps". Only the
    // copy in memory changes; the file is not rewritten.
    profile.insert(kProfileName, nameOfFile(fileName));
    const int id = storeNew(profile, path);
    qCDebug(lcApp) << "自动导入配置文件，id：" << id;
    qCDebug(lcApp) << "自动导入配置文件，ProfilePath：" << path;
    qCDebug(lcApp) << "自动导入配置文件，data：" << profile;
    qCDebug(lcApp) << "m_profilesList" << m_profilesList;
    return id;
}

bool ProfileManager::ImportProfile(const QString &fileName, int *newId)
{
    assertGuiThread(Q_FUNC_INFO);
    // One file, one id: a second id would let deleting one row remove the
    // file that the other still shows.
    if (const int held = ProfileIdForFile(fileName)) {
        qCWarning(lcApp) << "配置文件已在列表中：" << fileName << "id" << held;
        return false;
    }
    QJsonObject profile;
    if (!readFromFolder(fileName, profile))
        return false;
    const int id = adopt(fileName, profile);
    // Written only on success; after a refusal the caller's variable keeps its old value.
    if (newId)
        *newId = id;
    return true;
}

ProfileManager::ImportResult ProfileManager::ImportProfileFrom(const QString &sourcePath, bool overwrite,
                                                               int *id)
{
    assertGuiThread(Q_FUNC_INFO);
    const QFileInfo source(sourcePath);
    if (!source.isFile()) {
        qCWarning(lcApp) << "源文件不存在：" << sourcePath;
        return ImportResult::Refused;
    }
    const QString fileName = source.fileName();
    if (!PlainFileName::isValid(fileName)) {
        qCWarning(lcApp) << "配置文件名无效：" << fileName;
        return ImportResult::Refused;
    }
    // Checked before anything is copied, so a damaged file changes nothing.
    QByteArray stored;
    QJsonObject profile;
    QString error;
    if (!ProfileFile::readBytes(sourcePath, stored, error) || !ProfileFile::decode(stored, profile, error)) {
        qCWarning(lcApp) << "配置文件无法导入：" << sourcePath << error;
        return ImportResult::Refused;
    }

    // Only the outcomes that end with a listed profile pass through here. Refused and NameTaken
    // return directly and leave *id as it was.
    const auto done = [id](ImportResult result, int profileId) {
        if (id)
            *id = profileId;
        return result;
    };
    const QString target = profileFolder() + fileName;
    const QFileInfo targetInfo(target);
    const int heldId = idForPath(target);
    // Canonical paths resolve links and "..", so the same file reached by another route is
    // recognised.
    if (targetInfo.exists() && source.canonicalFilePath() == targetInfo.canonicalFilePath()) {
        // Already in the folder: never remove it to copy it onto itself.
        if (heldId)
            return done(ImportResult::AlreadyListed, heldId);
        return done(ImportResult::Imported, adopt(fileName, profile));
    }
    // A listed profile whose file has disappeared still holds its name, so either condition is
    // enough to ask for `overwrite`.
    if ((targetInfo.exists() || heldId) && !overwrite) {
        qCDebug(lcApp) << "目标文件已存在：" << target;
        return ImportResult::NameTaken;
    }

    QDir().mkpath(profileFolder());
    // Writes the bytes as they were read, not a new encoding, so the copy equals the source byte
    // for byte.
    if (!ProfileFile::writeBytes(target, stored, error)) {
        qCWarning(lcApp) << "复制文件失败：" << target << error;
        return ImportResult::Refused;
    }
    // An overwritten file that was not in the list counts as Imported and gets a new id. Replaced
    // is kept for a listed profile, which keeps its id and path.
    if (!heldId)
        return done(ImportResult::Imported, adopt(fileName, profile));
    profile.insert(kProfileName, nameOfFile(fileName));
    m_profilesList.insert(heldId, profile);
    // The current copy is written back on close: it must not carry the old
    // content over the file just imported.
    if (heldId == m_currentId)
        m_currentProfile = profile;
    return done(ImportResult::Replaced, heldId);
}

bool ProfileManager::LoadProfileInto(int id, const QString &fileName)
{
    assertGuiThread(Q_FUNC_INFO);
    // Only a held id: any other could later be handed out to a new profile.
    if (!m_profilesList.contains(id)) {
        qCWarning(lcApp) << "LoadProfileInto: no profile with id" << id;
        return false;
    }
    QJsonObject profile;
    if (!readFromFolder(fileName, profile))
        return false;
    // Changes the stored copy only. The working copy stays as it is until SelectCurrentProfile is
    // called for this id.
    m_profilesList.insert(id, profile);
    return true;
}

int ProfileManager::CopyProfile(int id)
{
    assertGuiThread(Q_FUNC_INFO);
    if (!holds(id))
        return 0;
    // The copy has no file until it is saved or renamed.
    const int copyId = storeNew(m_profilesList.value(id), QString());
    // The copy becomes the current profile at once and is sent to the keyboard like any other
    // selection.
    SelectCurrentProfile(copyId);
    return copyId;
}

bool ProfileManager::DeleteProfile(int id)
{
    assertGuiThread(Q_FUNC_INFO);
    if (id == 0)
        return false;
    m_profilesList.remove(id);
    // The profile has left the store before its file is touched. For a non-zero id, false
    // therefore means that the file could not be removed, not that the profile is still listed. A
    // profile without a file counts as deleted.
    const QString path = m_profilePaths.take(id);
    if (path.isEmpty() || !QFile::exists(path))
        return true;
    QFile file(path);
    if (!file.remove()) {
        qCWarning(lcApp) << "无法删除配置文件：" << path << file.errorString();
        return false;
    }
    return true;
}

ProfileManager::RenameResult ProfileManager::RenameProfile(int id, const QString &newName)
{
    assertGuiThread(Q_FUNC_INFO);
    if (!holds(id))
        return RenameResult::NoProfile;
    if (!PlainFileName::isValid(newName)) {
        qCWarning(lcApp) << "配置名称无效：" << newName;
        return RenameResult::InvalidName;
    }
    // The stored path, not the name: a copy carries its source's name but
    // owns no file, and the source's file must survive the copy's rename.
    const QString oldPath = m_profilePaths.value(id);
    const QString newPath = profileFolder() + newName + ProfileFile::extension();
    // A copy without a file has an empty old path, which never equals the new one, so it goes
    // through the check for a taken name. A profile keeping its own name skips that check, which
    // would otherwise find its own file.
    const bool samePath = QDir::cleanPath(oldPath) == QDir::cleanPath(newPath);
    if (!samePath && (QFileInfo::exists(newPath) || idForPath(newPath))) {
        qCWarning(lcApp) << "配置名称已被占用：" << newName;
        return RenameResult::NameTaken;
    }

    if (!samePath) {
        // Nothing to move is no failure: the write at the end creates the file, which is how a
        // copy gets its first one.
        if (oldPath.isEmpty() || !QFile::exists(oldPath)) {
            qCDebug(lcApp) << "文件不存在";
        } else if (QFile::rename(oldPath, newPath)) {
            qCDebug(lcApp) << "文件名称已成功修改为：" << newPath;
        } else {
            // Returns before the store is changed, so the list and the path still name the old
            // file.
            qCWarning(lcApp) << "无法修改文件名称" << oldPath;
            return RenameResult::WriteFailed;
        }
    }

    QJsonObject renamed = m_profilesList.value(id);
    renamed.insert(kProfileName, newName);
    m_profilesList.insert(id, renamed);
    m_profilePaths.insert(id, newPath);

    return writeProfile(newPath, renamed) ? RenameResult::Renamed : RenameResult::WriteFailed;
}

QString ProfileManager::ExportProposal(int id) const
{
    assertGuiThread(Q_FUNC_INFO);
    // Proposes a place beside the program: the name "Game" gives "Game.kb" in its folder. Nothing
    // is written here.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/')
           + m_profilesList.value(id).value(kProfileName).toString() + ProfileFile::extension();
}

bool ProfileManager::ShareProfile(int id, const QString &targetPath)
{
    assertGuiThread(Q_FUNC_INFO);
    if (!holds(id) || targetPath.isEmpty())
        return false;
    // Exports the stored copy and does not record the target, so the profile stays tied to its own
    // file.
    return writeProfile(targetPath, m_profilesList.value(id));
}

bool ProfileManager::SaveCurrentProfile()
{
    assertGuiThread(Q_FUNC_INFO);
    const QString path = m_profilePaths.value(m_currentId);
    const QJsonObject current = currentProfile();
    if (path.isEmpty() || current.isEmpty())
        return true; // nothing of this profile lives in a file
    return writeProfile(path, current);
}

bool ProfileManager::SaveCurrentProfileAs(const QString &fileName)
{
    assertGuiThread(Q_FUNC_INFO);
    // The name is used as given, so the caller supplies the extension, while RenameProfile adds
    // it. The new file gets no id here; ImportProfile can list it afterwards.
    if (!PlainFileName::isValid(fileName)) {
        qCWarning(lcApp) << "配置文件名无效：" << fileName;
        return false;
    }
    const QJsonObject current = currentProfile();
    // A failure here, though SaveCurrentProfile accepts the same state: this caller asked for a
    // file and would get none.
    if (current.isEmpty()) {
        qCWarning(lcApp) << "当前配置为空，未保存：" << fileName;
        return false;
    }
    QDir().mkpath(profileFolder());
    return writeProfile(profileFolder() + fileName, current);
}

// --- section updates on the current profile -------------------------------

template<typename Edit>
void ProfileManager::editSection(const QString &name, Edit edit)
{
    // The lock is held while `edit` runs, so `edit` must work on the section it is given and not
    // call methods that lock the mutex themselves.
    QMutexLocker locker(&m_mutex);
    const QJsonValue value = m_currentProfile.value(name);
    // A missing key reads as undefined, not null, so it passes this test and toObject() starts it
    // as an empty section.
    if (value.isNull())
        return; // a null section is left alone; a missing one is created
    QJsonObject section = value.toObject();
    edit(section);
    m_currentProfile.insert(name, section);
}

void ProfileManager::UpdateKeyboardRGB(const QVariantHash &section)
{
    assertGuiThread(Q_FUNC_INFO);
    QMutexLocker locker(&m_mutex);
    // Replaces the whole section and creates it if it is missing or null, unlike setSingleValue.
    m_currentProfile.insert(kKeyboardRGB, QJsonObject::fromVariantHash(section));
}

void ProfileManager::UpdateKeyPerformance(const QVariantHash &section)
{
    assertGuiThread(Q_FUNC_INFO);
    QMutexLocker locker(&m_mutex);
    m_currentProfile.insert(kKeyPerformance, QJsonObject::fromVariantHash(section));
}

void ProfileManager::UpdateKeyboardRGBValue(const QString &key, const QVariant &value)
{
    assertGuiThread(Q_FUNC_INFO);
    setSingleValue(kKeyboardRGB, key, value, QStringLiteral("rgb-direction"));
}

void ProfileManager::UpdateKeyPerformanceValue(const QString &key, const QVariant &value)
{
    assertGuiThread(Q_FUNC_INFO);
    setSingleValue(kKeyPerformance, key, value, QStringLiteral("super-light-speed"));
}

void ProfileManager::setSingleValue(const QString &sectionName, const QString &key, const QVariant &value,
                                    const QString &boolKey)
{
    QMutexLocker locker(&m_mutex);
    const QJsonValue current = m_currentProfile.value(sectionName);
    if (!current.isObject())
        return; // single values never create their section
    QJsonObject section = current.toObject();
    // Only `boolKey` is stored as a JSON bool, any other key as an integer: "rgb-direction"
    // becomes true or false, while "rgb-speed" stays a number such as 4.
    section.insert(key, key == boolKey ? QJsonValue(value.toBool()) : QJsonValue(value.toInt()));
    m_currentProfile.insert(sectionName, section);
}

void ProfileManager::UpdateKeyCustomKey(int layer, int firstType, int keyType)
{
    assertGuiThread(Q_FUNC_INFO);
    editSection(kKeyCustom, [&](QJsonObject &custom) {
        // Reads the layer, changes one key and puts it back, so the layer's other keys survive.
        // Layer 1, key 4 and type 7 end up as "fn1-layout": {"4": 7}.
        QJsonObject layerObject = custom.value(layerName(layer)).toObject();
        layerObject.insert(QString::number(firstType), keyType);
        custom.insert(layerName(layer), layerObject);
    });
}

void ProfileManager::UpdateKeyCustomLayer(int layer, const QVariantMap &layerMap)
{
    assertGuiThread(Q_FUNC_INFO);
    editSection(kKeyCustom, [&](QJsonObject &custom) {
        // Replaces the whole layer: keys not in `layerMap` are gone afterwards.
        custom.insert(layerName(layer), QJsonObject::fromVariantMap(layerMap));
    });
}

void ProfileManager::UpdateKeyTouchDB(const QMap<int, KeyTouchEntry> &entries)
{
    assertGuiThread(Q_FUNC_INFO);
    // Without this return, editSection would create an empty section, and the next selection of
    // the saved profile would send it.
    if (entries.isEmpty())
        return;
    editSection(kKeyTouchDB, [&](QJsonObject &touch) {
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            const KeyTouchEntry &e = it.value();
            // Each given key's entry is replaced as a whole; keys not in `entries` keep theirs.
            touch.insert(QString::number(it.key()),
                         QJsonObject{{QStringLiteral("work-mode"), e.workMode},
                                     {QStringLiteral("keyTouchDis"), int(e.travel)},
                                     {QStringLiteral("quickTouchPressDis"), int(e.pressDistance)},
                                     {QStringLiteral("quickTouchUpDis"), int(e.releaseDistance)}});
        }
    });
}

void ProfileManager::UpdateBoardAdvancedKey(const QVariant &record)
{
    assertGuiThread(Q_FUNC_INFO);
    qCDebug(lcAppKeys) << "UpdateBoardAdvancedKey";
    int key = 0;
    QJsonObject entry;
    // Converted before the section is opened, so a record of the wrong type leaves the profile
    // unchanged.
    if (!AdvancedKeyEntry::fromRecord(record, key, entry)) {
        qCWarning(lcApp) << "UpdateBoardAdvancedKey: not a binding record:" << record.typeName();
        return;
    }
    editSection(kAdvancedKey, [&](QJsonObject &advanced) { advanced.insert(QString::number(key), entry); });
}

void ProfileManager::RemoveBoardAdvancedKey(const QVariant &key)
{
    assertGuiThread(Q_FUNC_INFO);
    bool ok = false;
    const int id = key.toInt(&ok);
    // toInt() also gives 0 for a value that is no number, so only `ok` tells that apart from key
    // 0.
    if (!ok) {
        qCWarning(lcApp) << "RemoveBoardAdvancedKey: not a key id:" << key;
        return;
    }
    // Does not use editSection, which would create a missing section. emitSections would then send
    // an empty set of bindings instead of the clear signal.
    QMutexLocker locker(&m_mutex);
    // An empty section created here would change how the profile applies.
    if (!m_currentProfile.value(kAdvancedKey).isObject())
        return;
    QJsonObject advanced = m_currentProfile.value(kAdvancedKey).toObject();
    advanced.remove(QString::number(id));
    m_currentProfile.insert(kAdvancedKey, advanced);
}

// --- macros the profiles name ------------------------------------------------

QStringList ProfileManager::ProfilesNamingMacro(const QString &macroName) const
{
    assertGuiThread(Q_FUNC_INFO);
    QMutexLocker locker(&m_mutex);
    QStringList names;
    QList<int> ids = m_profilesList.keys();
    std::sort(ids.begin(), ids.end());
    for (const int id : qAsConst(ids)) {
        // The current profile is judged by its working copy, so a macro bound or removed since the
        // last save counts. The other profiles are judged by their stored copies.
        const QJsonObject &profile = id == m_currentId ? m_currentProfile : m_profilesList[id];
        if (namesMacro(profile, macroName))
            names << m_profilesList.value(id).value(kProfileName).toString();
    }
    return names;
}

QStringList ProfileManager::RenameMacroInProfiles(const QString &oldName, const QString &newName)
{
    assertGuiThread(Q_FUNC_INFO);
    QMutexLocker locker(&m_mutex);
    QStringList failed;
    for (auto it = m_profilesList.begin(); it != m_profilesList.end(); ++it) {
        // The stored and the working copy are renamed in separate statements. Joined in one ||
        // expression, a hit in the first would skip the second and leave the old name in the
        // working copy.
        const bool held = renameMacro(it.value(), oldName, newName);
        const bool current = it.key() == m_currentId && renameMacro(m_currentProfile, oldName, newName);
        const QString path = m_profilePaths.value(it.key());
        // Profiles that do not name the macro are passed over, as are those without a file, whose
        // copies in memory are already changed at this point.
        if ((!held && !current) || path.isEmpty())
            continue;
        // The file as last saved, with only the name changed: edits of the
        // current profile not saved yet stay unsaved.
        QJsonObject stored;
        QString error;
        if (!ProfileFile::read(path, stored, error)) {
            qCWarning(lcApp) << "profile not read for a macro rename:" << path << error;
            failed << it.value().value(kProfileName).toString();
            continue;
        }
        // A file that does not name the macro is not rewritten: the binding may exist only in
        // edits not saved yet.
        if (renameMacro(stored, oldName, newName) && !writeProfile(path, stored))
            failed << it.value().value(kProfileName).toString();
    }
    // With id 0 the loop meets no entry for the working copy, so it is renamed here.
    if (m_currentId == 0)
        renameMacro(m_currentProfile, oldName, newName);
    qCDebug(lcApp) << "macro" << oldName << "renamed to" << newName << "in the profiles;" << failed.size()
                   << "not written";
    // The names of the profiles whose files could not be read or written. Their copies in memory
    // carry the new name all the same.
    return failed;
}
