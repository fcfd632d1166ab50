#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <QVariantMap>

class ProfileProgress;
struct KeyTouchEntry;

// Every profile found in "LocalProfile", the current profile that the pages
// and the keyboard view keep up to date, and the profile files themselves.
// Ids are handed out here alone and never reused while the program runs, so
// a profile list row keeps naming the same profile after deletions.
// GUI thread only: the window, the pages and the keyboard view are its
// callers, and every member but the constructor asserts so. Tests make a
// manager of their own rather than reset the instance.
class KB2ActionData;

class ProfileManager : public QObject
{
    Q_OBJECT

public:
    enum class ImportResult {
        Imported,      // held under a new id
        Replaced,      // overwrote the file of a held profile, same id
        NameTaken,     // a file of that name exists: ask, then call again with overwrite
        AlreadyListed, // the file already is a held profile; nothing changed
        Refused        // missing, damaged or badly named; nothing changed
    };
    Q_ENUM(ImportResult)

    enum class RenameResult {
        Renamed,
        NoProfile,
        InvalidName,
        NameTaken,
        WriteFailed
    };
    Q_ENUM(RenameResult)

    static ProfileManager *instance();
    explicit ProfileManager(QObject *parent = nullptr);

    static QString profileFolder();
    static QJsonObject CreateDefaultProfile();

    // The popup that SelectCurrentProfile advances; may be null.
    void setProgress(ProfileProgress *progress);
    // Puts a step of applying a profile on that popup; the keyboard view's
    // handlers of the sections report through it too.
    void reportProgress(const QString &text, int value);
    // The device model the sections of a profile are sent through. With one,
    // a profile made current counts as sent (100 %) only once the keyboard
    // answered all of it; a failure ends the progress with its reason.
    void setDeviceModel(KB2ActionData *model) { m_model = model; }

    int currentId() const;
    QJsonObject currentProfile() const;
    QJsonObject profile(int id) const;
    QString profilePath(int id) const;
    QList<int> profileIds() const;
    // Id of the held profile stored in that file of the profile folder, or 0.
    int ProfileIdForFile(const QString &fileName) const;

    // A file of the profile folder that no held profile uses yet.
    bool ImportProfile(const QString &fileName, int *newId = nullptr);
    // A file the user picked anywhere: copied into the profile folder, unless
    // it already lies there, then held.
    ImportResult ImportProfileFrom(const QString &sourcePath, bool overwrite, int *id = nullptr);
    bool LoadProfileInto(int id, const QString &fileName);
    // The new id (selected at once), or 0 when there is nothing to copy.
    int CopyProfile(int id);
    // The profile leaves the store even when its file cannot be removed.
    bool DeleteProfile(int id);
    RenameResult RenameProfile(int id, const QString &newName);
    QString ExportProposal(int id) const;
    bool ShareProfile(int id, const QString &targetPath);
    // False only when a write failed; no file or no profile is nothing to do.
    bool SaveCurrentProfile();
    bool SaveCurrentProfileAs(const QString &fileName);

    void UpdateKeyboardRGB(const QVariantHash &section);
    void UpdateKeyPerformance(const QVariantHash &section);
    void UpdateKeyboardRGBValue(const QString &key, const QVariant &value);
    void UpdateKeyPerformanceValue(const QString &key, const QVariant &value);
    void UpdateKeyCustomKey(int layer, int firstType, int keyType);
    void UpdateKeyCustomLayer(int layer, const QVariantMap &layerMap);
    void UpdateKeyTouchDB(const QMap<int, KeyTouchEntry> &entries);
    void UpdateBoardAdvancedKey(const QVariant &record);
    void RemoveBoardAdvancedKey(const QVariant &key);

    // Names of the held profiles whose "AdvancedKey" plays the macro (the
    // current one as it is now), in id order.
    QStringList ProfilesNamingMacro(const QString &macroName) const;
    // The macro renamed in every held profile that names it and in the
    // current one; each profile file is rewritten whole (nothing else in it
    // changes). The names of the profiles whose file could not be written.
    QStringList RenameMacroInProfiles(const QString &oldName, const QString &newName);

public slots:
    void SelectCurrentProfile(int nTargetId = 0);

signals:
    void sigUIProfileKeyColorClear();
    void sigUIProfileColorLights(QVariantHash redoData);
    void sigUIProfileSensitivity(QVariantHash redoData);
    void sigUIProfileLayoutDB(QVariantHash redoData);
    void sigUIProfileLayoutKey(QVariantHash redoData);
    void sigUIProfileAdvancedKey(QVariantHash redoData);
    void sigUIProfileClearAdvancedKey();

private:
    void emitSections(const QJsonObject &profile);
    // Ends the popup: the failure, the last step's text, or that nothing was sent.
    void finishProgress(const QString &failure);
    bool holds(int id) const;
    int storeNew(const QJsonObject &profile, const QString &path);
    bool readFromFolder(const QString &fileName, QJsonObject &profile) const;
    int adopt(const QString &fileName, QJsonObject profile);
    int idForPath(const QString &path) const;
    void setSingleValue(const QString &sectionName, const QString &key, const QVariant &value,
                        const QString &boolKey);
    // Runs edit on the section unless the section holds null.
    template<typename Edit>
    void editSection(const QString &name, Edit edit);

    mutable QMutex m_mutex;
    QJsonObject m_currentProfile;
    int m_currentId = 0;
    int m_profileCount = 0; // ids handed out so far; never lowered
    QHash<int, QJsonObject> m_profilesList;
    QMap<int, QString> m_profilePaths;
    ProfileProgress *m_progress = nullptr;
    KB2ActionData *m_model = nullptr;
    // A profile's sections went out and the keyboard has not answered all of
    // them: its "done" text waits here.
    bool m_awaitingAnswers = false;
    QString m_doneText;
};
