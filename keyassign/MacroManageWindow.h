#pragma once

#include "BindInfo.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

class ProfileManager;
class QButtonGroup;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QRadioButton;
class QToolButton;
class QWidget;

// "宏管理": records macros from the dialog's own key events, edits their
// steps and keeps the collection as files in the "Macro" folder of the
// working directory. Every macro entry has its file: save, import, copy
// and rename write or rename it, delete removes it. The profiles name
// macros by file: a rename follows into every profile that names the
// macro, and a delete asks first, naming those profiles.
class MacroManageWindow : public QDialog
{
    Q_OBJECT

public:
    // Data of both lists' items.
    static constexpr int kIdRole = Qt::UserRole;              // step id / copy counter
    static constexpr int kStepsRole = Qt::UserRole + 1000;    // QList<MACRO_Key> of an entry
    static constexpr int kFileNameRole = Qt::UserRole + 1001; // name of the entry's file
    static constexpr int kMaxActionItems = 250;

    // A null profile manager means the instance.
    explicit MacroManageWindow(QWidget *parent = nullptr, ProfileManager *profiles = nullptr);
    ~MacroManageWindow() override;

    // Clones of the macro entries, in list order; the caller owns them.
    QList<QListWidgetItem *> getMacroItems() const;
    bool isRecording() const { return !idle; }

    // The step list as steps: each step takes the delay item that follows it,
    // a step without one gets 0, the last such step the file's final pause.
    QList<MACRO_Key> stepsFromActionList() const;

    QListWidget *macroList = nullptr;
    QListWidget *actionList = nullptr;
    QToolButton *importBtn = nullptr;
    QToolButton *exportBtn = nullptr;
    QToolButton *deleteBtn = nullptr;
    QToolButton *copyBtn = nullptr;
    QToolButton *recordBtn = nullptr;
    QToolButton *saveBtn = nullptr;
    QButtonGroup *delayModeGroup = nullptr;
    QRadioButton *recordedDelayRadio = nullptr;
    QRadioButton *fixedDelayRadio = nullptr;
    QLineEdit *fixedDelayEdit = nullptr;
    QWidget *actionPanel = nullptr;
    QToolButton *deleteActionBtn = nullptr;
    QToolButton *moveUpBtn = nullptr;
    QToolButton *moveDownBtn = nullptr;

signals:
    void sigMacroKeyRecord(bool type, int key, int msecs);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A step item with the delay item it owns, or a lone item.
    struct Unit {
        int first = -1;
        int count = 0;
    };

    void initKeyLabels();
    void initUI();
    void initConnections();
    void loadMacroFolder();
    void reportFolderProblems(const QStringList &lines);

    void onImportClicked();
    void onExportClicked();
    void onDeleteMacroClicked();
    void onCopyMacroClicked();
    void onRecordToggled(bool checked);
    void onSaveClicked();
    void onMacroClicked(const QModelIndex &index);
    void onMacroItemChanged(QListWidgetItem *item);
    void onDelayEdited(QWidget *editor);
    void onDeleteActionClicked();
    void onMoveUpClicked();
    void onMoveDownClicked();

    void handleKeyEvent(QKeyEvent *event, bool press);
    void addRecordedStep(bool type, int key, int msecs);
    void addStepItems(const MACRO_Key &step);
    QListWidgetItem *appendStepItem(const QString &label, bool press);
    void appendDelayItem(const QString &text, int stepId);
    Unit unitAt(int row) const;
    void moveUnitTo(const Unit &unit, int row);

    QListWidgetItem *appendEntry(const QString &name, const QList<MACRO_Key> &steps);
    QListWidgetItem *findEntry(const QString &name) const;
    bool isNameTaken(const QString &name, const QListWidgetItem *except = nullptr) const;
    QString freeName(const QString &base) const;
    QString timeStampName() const;
    bool writeMacro(const QString &name, const QList<MACRO_Key> &steps);
    QString entryPath(const QString &name) const;

    // Whether the user wants the macro deleted.
    bool confirmDelete(const QString &name);
    void inform(const QString &text);
    void warn(const QString &title, const QString &text);

    ProfileManager *m_profiles;
    QMap<int, QString> keyLabels;
    QString currentActionText;
    bool useRecordedDelay = true;
    qint64 lastEventTime = -1; // -1: no key event yet in this recording
    bool idle = true;
    QString macroDir;
    int lastRecordedStepId = -1; // -1: no step yet in this recording
};
