/*
 * Runs the dialog that records key events into a step list, edits that list and keeps macros as
 * files. Key events pass from handleKeyEvent() through sigMacroKeyRecord to addRecordedStep(),
 * which appends step and delay items to actionList; stepsFromActionList() turns those rows back
 * into MACRO_Key steps for saving and export. macroList holds one item per macro, with its steps
 * and file name in item roles, and a new macro's file is written before its entry is added. The
 * idle flag stands for the keyboard grab and the button states together, so it changes only in
 * onRecordToggled().
 */
#include "MacroManageWindow.h"

#include "KeyAssignLog.h"
#include "MacroFile.h"
#include "MacroFolder.h"
#include "MacroKeyTable.h"
#include "MacroRecorderHooks.h"
#include "ProfileManager.h"

#include <QAbstractItemDelegate>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

const QString kOpenFailure = QStringLiteral("open file failure!");
const QString kErrorTitle = QStringLiteral("error");
const QString kColumnLabelSheet = QStringLiteral("QLabel{font-size:20px;color:#333333;font-weight:bold;}");

// Step ids are a base plus half the row count, and the list stops near kMaxActionItems, so the
// offset reaches about 125 and press ids stay well below the release base. Raising the item limit
// towards 2000 would let the two ranges meet.
constexpr int kPressIdBase = 1000;
constexpr int kReleaseIdBase = 2000;

// Steps and delays share one list and one role; only the type of the stored id tells them apart. A
// step keeps its id as a QString, a delay keeps the id of its step as an int, so the type must
// survive each setData().
bool isStepItem(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).userType() == QMetaType::QString;
}
bool isDelayItem(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).userType() == QMetaType::Int;
}
int stepId(const QListWidgetItem *item) { return item->data(Qt::UserRole).toString().toInt(); }
bool isPressId(int id) { return id >= kPressIdBase && id < kReleaseIdBase; }

// The delay item at row + 1 belongs to the step item at row.
bool ownsDelay(const QListWidget *list, int row)
{
    // item() gives null past the last row, so a step at the end owns nothing. Both adjacency and
    // the id count: ids can repeat when steps have no delay between them, as two presses at rows 0
    // and 1 both get 1000.
    const QListWidgetItem *next = list->item(row + 1);
    return next && isDelayItem(next) && next->data(Qt::UserRole).toInt() == stepId(list->item(row));
}

// Digits too many for any number still mean "as long as possible".
int delayOfText(const QString &text)
{
    bool ok = false;
    // A number is clamped, so "-5" gives 0. Twenty nines overflow toLongLong() and clear ok, but
    // match the digit pattern and give the maximum; empty text or "abc" gives 0.
    const qlonglong value = text.toLongLong(&ok);
    if (ok)
        return int(std::clamp<qlonglong>(value, 0, MacroFile::kMaxDelayMs));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch() ? MacroFile::kMaxDelayMs : 0;
}

// The button has no parent yet; the layout it is added to hands it to the widget that owns the
// layout.
QToolButton *textButton(const QString &text)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setFixedSize(80, 30);
    return button;
}

QToolButton *stepButton(const QString &icon)
{
    auto *button = new QToolButton;
    button->setFixedSize(25, 25);
    button->setStyleSheet(QStringLiteral("border:none;"));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(80, 30));
    return button;
}

} // namespace

MacroManageWindow::MacroManageWindow(QWidget *parent, ProfileManager *profiles)
    : QDialog(parent)
    , m_profiles(profiles ? profiles : ProfileManager::instance())
{
    // The order matters: the connections need the widgets from initUI(), and the folder load needs
    // both lists and macroDir. The directory is taken once as an absolute path, so a later change
    // of the working directory does not move the collection.
    initKeyLabels();
    initUI();
    initConnections();
    setWindowTitle(tr("宏管理"));
    MacroFolder::ensure(QDir::currentPath());
    macroDir = QDir::currentPath() + QStringLiteral("/Macro");
    loadMacroFolder();
}

MacroManageWindow::~MacroManageWindow()
{
    // hideEvent() of this class no longer runs once the base destructors have begun, so a
    // recording still going on gives the keyboard back here.
    if (!idle)
        releaseKeyboard();
}

void MacroManageWindow::initKeyLabels() { keyLabels = MacroKeyTable::labels(); }

void MacroManageWindow::initUI()
{
    setFixedSize(650, 450);
    auto *columns = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *macroTitle = new QLabel(tr("宏列表"));
    macroTitle->setStyleSheet(kColumnLabelSheet);
    macroList = new QListWidget;
    macroList->setObjectName(QStringLiteral("MacroManage"));
    // A double click edits the name in place; itemChanged then takes the new text to
    // onMacroItemChanged(), which renames the file.
    macroList->setEditTriggers(QAbstractItemView::DoubleClicked);
    left->addWidget(macroTitle);
    left->addWidget(macroList);

    auto *middle = new QGridLayout;
    middle->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    middle->setSpacing(12);
    middle->setContentsMargins(20, 30, 20, 0);
    importBtn = textButton(tr("导入"));
    exportBtn = textButton(tr("导出"));
    deleteBtn = textButton(tr("删除"));
    copyBtn = textButton(tr("复制"));
    // Delete and copy work on a chosen macro, so they stay off until onMacroClicked() turns them
    // on.
    deleteBtn->setEnabled(false);
    copyBtn->setEnabled(false);
    recordedDelayRadio = new QRadioButton(tr("记录延时"));
    recordedDelayRadio->setChecked(true);
    fixedDelayRadio = new QRadioButton(tr("设置延时"));
    // A QButtonGroup is not a widget and no layout adopts it, so the dialog is its parent. Id 0
    // stands for the recorded delay; the idClicked handler relies on that number.
    delayModeGroup = new QButtonGroup(this);
    delayModeGroup->addButton(recordedDelayRadio, 0);
    delayModeGroup->addButton(fixedDelayRadio, 1);
    fixedDelayEdit = new QLineEdit(QStringLiteral("10"));
    // The keyboard holds at most 4095 ms per step.
    fixedDelayEdit->setValidator(new QIntValidator(1, MacroFile::kMaxDelayMs, fixedDelayEdit));
    auto *fixedRow = new QHBoxLayout;
    fixedRow->setSpacing(6);
    fixedRow->setContentsMargins(0, 0, 0, 0);
    fixedRow->addWidget(fixedDelayEdit);
    fixedRow->addWidget(new QLabel(QStringLiteral("ms")));
    recordBtn = textButton(tr("开始录制"));
    recordBtn->setCheckable(true);
    // Red while it records, as a running calibration: plainly the one
    // control that is live while the others wait.
    recordBtn->setStyleSheet(QStringLiteral("QToolButton:checked{color:white;background:rgb(229, 72, 77);}"
                                            "QToolButton:checked:hover{background:rgb(209, 52, 57);}"));
    saveBtn = textButton(tr("保存录制"));
    saveBtn->setEnabled(false);
    middle->addWidget(importBtn, 0, 0);
    middle->addWidget(exportBtn, 0, 1);
    middle->addWidget(deleteBtn, 1, 0);
    middle->addWidget(copyBtn, 1, 1);
    middle->addWidget(recordedDelayRadio, 2, 0);
    middle->addWidget(fixedDelayRadio, 3, 0);
    middle->addLayout(fixedRow, 3, 1);
    middle->addWidget(recordBtn, 4, 0);
    middle->addWidget(saveBtn, 4, 1);

    actionPanel = new QWidget;
    auto *right = new QVBoxLayout(actionPanel);
    right->setSpacing(6);
    right->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto *actionTitle = new QLabel(tr("宏记录"));
    actionTitle->setStyleSheet(kColumnLabelSheet);
    deleteActionBtn = stepButton(QStringLiteral(":/Resource/Icon/DeleteIcon.png"));
    moveUpBtn = stepButton(QStringLiteral(":/Resource/Icon/ReleaseUp.png"));
    moveDownBtn = stepButton(QStringLiteral(":/Resource/Icon/PressDownload.png"));
    header->addWidget(actionTitle);
    header->addStretch();
    header->addWidget(deleteActionBtn);
    header->addWidget(moveUpBtn);
    header->addWidget(moveDownBtn);
    actionList = new QListWidget;
    actionList->setObjectName(QStringLiteral("MacroManage"));
    actionList->setEditTriggers(QAbstractItemView::DoubleClicked);
    right->addLayout(header);
    right->addWidget(actionList);

    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addWidget(actionPanel);
}

void MacroManageWindow::initConnections()
{
    connect(importBtn, &QToolButton::clicked, this, &MacroManageWindow::onImportClicked);
    connect(exportBtn, &QToolButton::clicked, this, &MacroManageWindow::onExportClicked);
    connect(deleteBtn, &QToolButton::clicked, this, &MacroManageWindow::onDeleteMacroClicked);
    connect(copyBtn, &QToolButton::clicked, this, &MacroManageWindow::onCopyMacroClicked);
    // idClicked comes from user clicks, not from setChecked(), so the initial value of
    // useRecordedDelay has to agree with the radio button checked in initUI().
    connect(delayModeGroup, &QButtonGroup::idClicked, this, [this](int id) { useRecordedDelay = id == 0; });
    connect(recordBtn, &QToolButton::clicked, this, &MacroManageWindow::onRecordToggled);
    connect(saveBtn, &QToolButton::clicked, this, &MacroManageWindow::onSaveClicked);
    connect(macroList, &QListWidget::clicked, this, &MacroManageWindow::onMacroClicked);
    connect(macroList, &QListWidget::itemChanged, this, &MacroManageWindow::onMacroItemChanged);
    // The view has connected its own commitData slot to the delegate earlier, so the item already
    // holds the raw text when onDelayEdited() tidies it.
    connect(actionList->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            &MacroManageWindow::onDelayEdited);
    connect(actionList, &QListWidget::currentTextChanged, this,
            [this](const QString &text) { currentActionText = text; });
    connect(deleteActionBtn, &QToolButton::clicked, this, &MacroManageWindow::onDeleteActionClicked);
    connect(moveUpBtn, &QToolButton::clicked, this, &MacroManageWindow::onMoveUpClicked);
    connect(moveDownBtn, &QToolButton::clicked, this, &MacroManageWindow::onMoveDownClicked);
    // Sender and receiver are the same object, so the step is appended before the emit in
    // handleKeyEvent() returns.
    connect(this, &MacroManageWindow::sigMacroKeyRecord, this, &MacroManageWindow::addRecordedStep);
}

// ---- the folder --------------------------------------------------------

void MacroManageWindow::loadMacroFolder()
{
    const MacroFolder::ScanResult scan = MacroFolder::scan(macroDir);
    // setCurrentItem() does not cause a clicked signal, so the step list is filled by hand. After
    // the loop the last macro is current and its steps are the ones shown.
    for (const MacroFolder::Entry &entry : scan.entries) {
        actionList->clear();
        for (const MACRO_Key &step : entry.steps)
            addStepItems(step);
        macroList->setCurrentItem(appendEntry(entry.name, entry.steps));
    }

    // Every set window builds a recorder: a bad file is shown once per run,
    // and logged at every scan.
    QSet<QString> &reported = MacroRecorderHooks::instance().reportedFolderProblems;
    QStringList lines;
    for (const MacroFolder::Problem &problem : scan.problems) {
        // The status is part of the key, so a file that first could not be opened and later has a
        // bad header is shown a second time.
        const QString key = macroDir + QLatin1Char('/') + problem.fileName + QLatin1Char('|')
                            + QString::number(int(problem.status));
        if (reported.contains(key))
            continue;
        reported.insert(key);
        QString reason = kOpenFailure;
        if (problem.status == MacroFile::Status::BadHeader)
            reason = tr("数据解析异常!");
        else if (problem.status == MacroFile::Status::InvalidName)
            reason = tr("文件名无效");
        lines.append(problem.fileName + QStringLiteral(": ") + reason);
    }
    reportFolderProblems(lines);
}

void MacroManageWindow::reportFolderProblems(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    warn(kErrorTitle, tr("以下宏文件无法读取，已跳过：") + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
}

QList<QListWidgetItem *> MacroManageWindow::getMacroItems() const
{
    QList<QListWidgetItem *> items;
    for (int row = 0; row < macroList->count(); ++row)
        items.append(macroList->item(row)->clone());
    return items;
}

// ---- recording ---------------------------------------------------------

void MacroManageWindow::keyPressEvent(QKeyEvent *event) { handleKeyEvent(event, true); }

void MacroManageWindow::keyReleaseEvent(QKeyEvent *event) { handleKeyEvent(event, false); }

// Neither event goes on to QDialog: Esc and Enter are keys to record.
void MacroManageWindow::handleKeyEvent(QKeyEvent *event, bool press)
{
    // A held key sends repeats that would each become a step, so they are dropped. While idle the
    // event ends here as well, so Esc does not reach QDialog and close the window.
    if (idle || event->isAutoRepeat())
        return;
    // An event without a timestamp, such as a synthetic one, takes the time from keyClock(). The
    // two clocks need not agree, so a negative difference counts as 0.
    const qint64 now =
        event->timestamp() != 0 ? qint64(event->timestamp()) : MacroRecorderHooks::instance().keyClock();
    const qint64 pause = lastEventTime < 0 ? 0 : std::max<qint64>(0, now - lastEventTime);
    // Set for each event that gets this far, even when its key has no label and records no step.
    // Events at 1000 and 1120 give a pause of 120.
    lastEventTime = now;
    qCDebug(lcKeyAssign) << "macro key" << (press ? "down" : "up") << event->key() << pause << "ms";
    emit sigMacroKeyRecord(press, event->key(),
                           int(std::min<qint64>(pause, std::numeric_limits<int>::max())));
}

void MacroManageWindow::onRecordToggled(bool checked)
{
    // Nothing to do when the state already matches. This keeps the grab and its release paired and
    // stops a repeated start from wiping the steps.
    if (checked == !idle)
        return;
    if (checked) {
        actionList->clear();
        // With the grab the dialog itself gets the keys; otherwise the focused child, such as the
        // delay field, would take them first.
        grabKeyboard();
        idle = false;
        lastEventTime = -1;
        lastRecordedStepId = -1;
        recordBtn->setText(tr("停止录制"));
        for (QToolButton *button : {importBtn, exportBtn, deleteBtn, copyBtn, saveBtn})
            button->setEnabled(false);
    } else {
        // Delete and copy are not turned on again here; they wait for the next click on a macro.
        // Save comes on even for an empty recording, which onSaveClicked() refuses.
        releaseKeyboard();
        lastEventTime = -1;
        idle = true;
        recordBtn->setText(tr("开始录制"));
        for (QToolButton *button : {saveBtn, importBtn, exportBtn})
            button->setEnabled(true);
    }
}

// A hidden dialog must not keep the keyboard.
void MacroManageWindow::hideEvent(QHideEvent *event)
{
    if (!idle) {
        // setChecked() emits toggled but not clicked, the signal that is connected, so
        // onRecordToggled() has to be called as well.
        recordBtn->setChecked(false);
        onRecordToggled(false);
    }
    QDialog::hideEvent(event);
}

void MacroManageWindow::addRecordedStep(bool type, int key, int msecs)
{
    // The limit is tested before anything is added, so a delay and a step together can end at 251
    // items. A key without a label is dropped here.
    if (actionList->count() >= kMaxActionItems || !keyLabels.contains(key))
        return;
    // A pause before the first step of a recording has no step to follow.
    if (msecs != 0 && lastRecordedStepId >= 0) {
        // The text of the fixed field goes in as it stands; delayOfText() brings it into range
        // when the list is read, and an empty field then counts as 0.
        appendDelayItem(useRecordedDelay ? QString::number(MacroFile::clampDelay(msecs))
                                         : fixedDelayEdit->text(),
                        lastRecordedStepId);
    }
    // Kept for the next event, whose pause becomes this step's delay item.
    lastRecordedStepId = stepId(appendStepItem(keyLabels.value(key), type));
}

// ---- the step list -----------------------------------------------------

QListWidgetItem *MacroManageWindow::appendStepItem(const QString &label, bool press)
{
    // Read the count before the item is added. Delay items count too: a press into an empty list
    // gets 1000, and a release at row 2 gets 2001.
    const int id = (press ? kPressIdBase : kReleaseIdBase) + actionList->count() / 2;
    auto *item = new QListWidgetItem(QIcon(press ? QStringLiteral(":/Resource/Icon/MacroKeyDown.png")
                                                 : QStringLiteral(":/Resource/Icon/MacroKeyUp.png")),
                                     label);
    // Stored as a string on purpose: an int here would make isStepItem() fail and the row would
    // read as a delay.
    item->setData(kIdRole, QString::number(id));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    actionList->addItem(item);
    return item;
}

void MacroManageWindow::appendDelayItem(const QString &text, int id)
{
    auto *item = new QListWidgetItem(QIcon(QStringLiteral(":/Resource/Icon/MacroTimer.png")), text);
    // Stored as an int, the mark of a delay item; the value must be the id of the step just above,
    // or ownsDelay() does not join them.
    item->setData(kIdRole, id);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    actionList->addItem(item);
}

void MacroManageWindow::addStepItems(const MACRO_Key &step)
{
    if (actionList->count() >= kMaxActionItems)
        return;
    const int id = stepId(appendStepItem(step.keyName, step.keyDown));
    // A delay of 0 gets no item, and stepsFromActionList() reads the missing item as 0 again,
    // except on the last step, which gets the final pause.
    if (step.delay != 0)
        appendDelayItem(QString::number(step.delay), id);
}

QList<MACRO_Key> MacroManageWindow::stepsFromActionList() const
{
    QList<MACRO_Key> steps;
    bool lastHasDelay = true;
    for (int row = 0; row < actionList->count(); ++row) {
        const QListWidgetItem *item = actionList->item(row);
        // A step takes its delay in the same pass: ++row steps over the delay item, so the loop
        // does not meet it alone. The rows A down, 120, A up give two steps, the first with 120
        // and the second with kLastStepDelayMs.
        if (isStepItem(item)) {
            MACRO_Key step;
            step.keyName = item->text();
            step.keyDown = isPressId(stepId(item));
            lastHasDelay = ownsDelay(actionList, row);
            if (lastHasDelay)
                step.delay = delayOfText(actionList->item(++row)->text());
            steps.append(step);
        } else {
            qCWarning(lcKeyAssign) << "macro delay item without its step skipped:" << item->text();
        }
    }
    // Only a last step without its own delay gets the final pause; one the user gave a delay keeps
    // it.
    if (!steps.isEmpty() && !lastHasDelay)
        steps.last().delay = MacroFile::kLastStepDelayMs;
    return steps;
}

MacroManageWindow::Unit MacroManageWindow::unitAt(int row) const
{
    // Row -1, meaning no selection, and a row past the end both give the empty unit with count 0,
    // which the callers take as nothing to do.
    const QListWidgetItem *item = actionList->item(row);
    if (!item)
        return {};
    if (isStepItem(item))
        return {row, ownsDelay(actionList, row) ? 2 : 1};
    // A delay row answers with its step's unit. For the rows step, delay, step, unitAt(1) is {0,
    // 2} and unitAt(2) is {2, 1}.
    if (row > 0 && isStepItem(actionList->item(row - 1)) && ownsDelay(actionList, row - 1))
        return {row - 1, 2};
    return {row, 1};
}

// Takes the unit's items out and inserts them from `row` on, step first.
void MacroManageWindow::moveUnitTo(const Unit &unit, int row)
{
    // Works only when row is not below unit.first: each insert above fills the gap of the take, so
    // the next item is still at first + i. Moving {2, 2} to row 0 turns S0 D0 S1 D1 into S1 S0 D0
    // D1, then into S1 D1 S0 D0.
    for (int i = 0; i < unit.count; ++i) {
        QListWidgetItem *item = actionList->takeItem(unit.first + i);
        actionList->insertItem(row + i, item);
    }
    // Taking items out shifts the current row to a neighbour. Clearing it means a further press of
    // a button does nothing until the user chooses a row again.
    actionList->setCurrentRow(-1);
    actionList->clearSelection();
}

void MacroManageWindow::onDeleteActionClicked()
{
    const Unit unit = unitAt(actionList->currentRow());
    // The same row is taken each time, because the delay moves up into the place of its step.
    // takeItem() gives up ownership, hence the delete.
    for (int i = 0; i < unit.count; ++i)
        delete actionList->takeItem(unit.first);
}

void MacroManageWindow::onMoveUpClicked()
{
    const Unit unit = unitAt(actionList->currentRow());
    // Covers both no selection (-1) and a unit already at the top (0).
    if (unit.first <= 0)
        return;
    // The row above may be a delay item; unitAt() finds the step it belongs to, so the unit lands
    // before that pair and does not split it.
    moveUnitTo(unit, unitAt(unit.first - 1).first);
}

void MacroManageWindow::onMoveDownClicked()
{
    const Unit unit = unitAt(actionList->currentRow());
    if (unit.count == 0)
        return;
    const Unit next = unitAt(unit.first + unit.count);
    if (next.count == 0)
        return;
    // Moving down is done by lifting the unit below over this one, since moveUnitTo() only moves
    // items up.
    moveUnitTo(next, unit.first);
}

void MacroManageWindow::onDelayEdited(QWidget *editor)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    QListWidgetItem *item = actionList->currentItem();
    if (!edit || !item)
        return;
    const QString text = edit->text();
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
    QString digits = text;
    digits.remove(nonDigits); // 12ab3 becomes 123
    if (digits.isEmpty()) {
        // Without a digit left, the row gets back the text it had when it became current, as
        // currentTextChanged stored it.
        item->setText(currentActionText);
        return;
    }
    // What is shown is what the keyboard gets.
    if (delayOfText(digits) == MacroFile::kMaxDelayMs)
        digits = QString::number(MacroFile::kMaxDelayMs);
    if (digits != text)
        item->setText(digits);
}

// ---- macro entries -----------------------------------------------------

void MacroManageWindow::onMacroClicked(const QModelIndex &index)
{
    // A click while recording would wipe the recording.
    if (!idle)
        return;
    // Turned on here and off again only by a recording or by the removal of the last macro.
    deleteBtn->setEnabled(true);
    copyBtn->setEnabled(true);
    actionList->clear();
    const QListWidgetItem *entry = macroList->item(index.row());
    if (!entry)
        return;
    const QVariant steps = entry->data(kStepsRole);
    if (!steps.canConvert<QList<MACRO_Key>>())
        return;
    for (const MACRO_Key &step : steps.value<QList<MACRO_Key>>())
        addStepItems(step);
}

QListWidgetItem *MacroManageWindow::appendEntry(const QString &name, const QList<MACRO_Key> &steps)
{
    // All data before the item joins the list, so that no change is reported.
    auto *item = new QListWidgetItem(name);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(kStepsRole, QVariant::fromValue(steps));
    // The text can be edited by the user, while this role keeps the name the file still has;
    // onMacroItemChanged() sees a rename by the difference between them.
    item->setData(kFileNameRole, name);
    macroList->addItem(item);
    return item;
}

QListWidgetItem *MacroManageWindow::findEntry(const QString &name) const
{
    for (int row = 0; row < macroList->count(); ++row) {
        if (macroList->item(row)->text() == name)
            return macroList->item(row);
    }
    return nullptr;
}

// Looks at the shown text, at the file name role and at the disk. The disk matters for files
// without an entry, such as those the scan skipped, which a new macro would otherwise overwrite.
bool MacroManageWindow::isNameTaken(const QString &name, const QListWidgetItem *except) const
{
    for (int row = 0; row < macroList->count(); ++row) {
        const QListWidgetItem *item = macroList->item(row);
        if (item != except && (item->text() == name || item->data(kFileNameRole).toString() == name))
            return true;
    }
    return QFile::exists(entryPath(name));
}

QString MacroManageWindow::freeName(const QString &base) const
{
    QString name = base;
    // Tries X, then X-2, X-3 and so on; two macros saved within the same second get different
    // names this way.
    for (int n = 2; isNameTaken(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QString MacroManageWindow::timeStampName() const
{
    return MacroRecorderHooks::instance().now().toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString MacroManageWindow::entryPath(const QString &name) const { return MacroFile::pathFor(macroDir, name); }

bool MacroManageWindow::writeMacro(const QString &name, const QList<MACRO_Key> &steps)
{
    if (MacroFile::write(entryPath(name), steps))
        return true;
    warn(kErrorTitle, kOpenFailure);
    return false;
}

void MacroManageWindow::onSaveClicked()
{
    const QList<MACRO_Key> steps = stepsFromActionList();
    if (steps.isEmpty()) {
        inform(tr("请先录制宏信息！"));
        // Saving again could not succeed with these steps, so the button waits for the next
        // recording to end.
        saveBtn->setEnabled(false);
        return;
    }
    // The step list may hold more rows than a macro may have steps, so the limit is checked here
    // on the steps, not on the items.
    if (steps.size() > MacroFile::kMaxSteps) {
        inform(tr("每个宏最大支持64个操作"));
        saveBtn->setEnabled(false);
        return;
    }
    const QString name = freeName(timeStampName());
    if (!writeMacro(name, steps))
        return; // no entry without its file; the user may save again
    macroList->setCurrentItem(appendEntry(name, steps));
    saveBtn->setEnabled(false);
}

void MacroManageWindow::onCopyMacroClicked()
{
    const QListWidgetItem *source = macroList->currentItem();
    if (!source)
        return;
    const QList<MACRO_Key> steps = source->data(kStepsRole).value<QList<MACRO_Key>>();
    // A copy "X_3" counts among the copies of X, whose entry keeps the count.
    static const QRegularExpression copyName(QStringLiteral("^(.+)_(\\d+)$"));
    // The first group is greedy, so only the last number is cut off: X_3 has the base X, and A_2_5
    // has the base A_2.
    const QRegularExpressionMatch match = copyName.match(source->text());
    const QString base = match.hasMatch() ? match.captured(1) : source->text();
    QListWidgetItem *origin = findEntry(base);
    // An entry that was not copied in this run has no counter and gives 0, and so does a base
    // without an entry. The loop below then skips the names already in use.
    int count = origin ? origin->data(kIdRole).toInt() : 0;
    QString name;
    do {
        name = base + QLatin1Char('_') + QString::number(++count);
    } while (isNameTaken(name));
    if (!writeMacro(name, steps))
        return;
    // Stored only after the file was written, so a failed copy uses up no number. The change fires
    // itemChanged, but onMacroItemChanged() returns because the name is unchanged.
    if (origin)
        origin->setData(kIdRole, count);
    appendEntry(name, steps);
}

void MacroManageWindow::onDeleteMacroClicked()
{
    QListWidgetItem *entry = macroList->currentItem();
    if (!entry || !confirmDelete(entry->data(kFileNameRole).toString()))
        return;
    const QString path = entryPath(entry->data(kFileNameRole).toString());
    // A file that is already gone does not block the removal; one that cannot be removed keeps its
    // entry, so list and folder still agree.
    if (QFile::exists(path) && !QFile::remove(path)) {
        qCWarning(lcKeyAssign) << "macro file not removed:" << path;
        warn(kErrorTitle, tr("宏文件删除失败！"));
        return;
    }
    delete macroList->takeItem(macroList->row(entry));
    if (macroList->count() == 0) {
        deleteBtn->setEnabled(false);
        copyBtn->setEnabled(false);
    }
}

// An edited name renames the file; a name that cannot be a file name, or
// that another macro has, is refused and the old name comes back.
void MacroManageWindow::onMacroItemChanged(QListWidgetItem *item)
{
    const QString oldName = item->data(kFileNameRole).toString();
    const QString newName = item->text();
    // itemChanged also reports changes of the copy counter and of the file name role; they leave
    // here because the text still equals the file name.
    if (newName == oldName)
        return;
    QString refusal;
    // Checked before isNameTaken(), which already builds a file path from the name.
    if (!MacroFile::isValidName(newName)) {
        refusal = tr("宏名称无效：不能为空，不能以点开头，不能包含 / \\ : * ? \" < > | 或控制字符。");
    } else if (isNameTaken(newName, item)) {
        refusal = tr("宏名称已存在！");
    } else {
        const QString oldPath = entryPath(oldName);
        // When the old file has vanished, the macro is written anew from the steps the entry
        // holds, so a rename also brings the file back.
        const bool done =
            QFile::exists(oldPath)
                ? QFile::rename(oldPath, entryPath(newName))
                : MacroFile::write(entryPath(newName), item->data(kStepsRole).value<QList<MACRO_Key>>());
        if (done) {
            qCDebug(lcKeyAssign) << "macro renamed" << oldName << "->" << newName;
            // This fires itemChanged once more, but text and role are now equal and the nested
            // call returns at once. Profiles follow only after the file has its new name.
            item->setData(kFileNameRole, newName);
            const QStringList unchanged = m_profiles->RenameMacroInProfiles(oldName, newName);
            if (!unchanged.isEmpty())
                warn(kErrorTitle, tr("以下配置文件未能写入新的宏名称：") + QLatin1Char('\n')
                                      + unchanged.join(QLatin1Char('\n')));
            return;
        }
        refusal = tr("宏文件重命名失败！");
    }
    qCWarning(lcKeyAssign) << "macro rename refused" << oldName << "->" << newName;
    {
        // Blocks the list's own signals while the old name goes back; the view still repaints,
        // because the model's signals are not blocked. The block ends before the message is shown.
        const QSignalBlocker blocker(macroList);
        item->setText(oldName);
    }
    warn(kErrorTitle, refusal);
}

// ---- import and export -------------------------------------------------

void MacroManageWindow::onImportClicked()
{
    const QString path = MacroRecorderHooks::instance().openFileName(
        this, tr("选择要打开的文件"), QCoreApplication::applicationDirPath(), tr("数据文件(*.csv)"));
    if (path.isEmpty())
        return;
    const MacroFile::ReadResult read = MacroFile::read(path);
    if (read.status == MacroFile::Status::CannotOpen) {
        warn(kErrorTitle, kOpenFailure);
        return;
    }
    if (read.status != MacroFile::Status::Ok) {
        warn(kErrorTitle, tr("数据解析异常!"));
        return;
    }
    if (read.steps.size() > MacroFile::kMaxSteps) {
        inform(tr("每个宏最大支持64个操作"));
        return;
    }
    const QString name = freeName(timeStampName());
    // The steps are stored under a new name in the macro folder, and the chosen file is left
    // alone. Both lists change only after this write, so a failed import leaves them as they were.
    if (!writeMacro(name, read.steps))
        return;
    actionList->clear();
    for (const MACRO_Key &step : read.steps)
        addStepItems(step);
    macroList->setCurrentItem(appendEntry(name, read.steps));
    // Unknown keys do not stop the import: the entry exists by now without them, and the user is
    // told which were left out.
    if (!read.unknownLabels.isEmpty())
        warn(kErrorTitle, tr("以下按键无法识别，已跳过：") + QLatin1Char('\n')
                              + read.unknownLabels.join(QLatin1Char(' ')));
}

void MacroManageWindow::onExportClicked()
{
    // Export takes the steps shown in the list, with edits not yet saved, rather than those stored
    // with the selected macro.
    if (actionList->count() == 0) {
        inform(tr("请先录制宏信息！"));
        return;
    }
    const QString path = MacroRecorderHooks::instance().saveFileName(
        this, tr("选择要保存的文件"), QCoreApplication::applicationDirPath(), tr("数据文件(*.csv)"));
    if (path.isEmpty())
        return;
    if (!MacroFile::write(path, stepsFromActionList()))
        warn(kErrorTitle, kOpenFailure);
}

// ---- the rest ----------------------------------------------------------

bool MacroManageWindow::confirmDelete(const QString &name)
{
    // arg() runs before the profile names are added, so a "%1" in one of those names stays as it
    // is.
    QString text = tr("确定删除宏“%1”吗？").arg(name);
    const QStringList users = m_profiles->ProfilesNamingMacro(name);
    if (!users.isEmpty())
        text += QStringLiteral("\n\n") + tr("以下配置使用这个宏，删除后应用它们时这个按键将没有宏：")
                + QLatin1Char('\n') + users.join(QLatin1Char('\n'));
    // Any answer but Yes, closing the box included, keeps the macro.
    return MacroRecorderHooks::instance().question(this, tr("删除宏"), text) == QMessageBox::Yes;
}

void MacroManageWindow::inform(const QString &text)
{
    MacroRecorderHooks::instance().message(this, QMessageBox::Information, tr("提示"), text);
}

void MacroManageWindow::warn(const QString &title, const QString &text)
{
    MacroRecorderHooks::instance().message(this, QMessageBox::Warning, title, text);
}

void MacroManageWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fills the whole dialog before the children draw themselves on top; QDialog::paintEvent() is
    // not called.
    painter.fillRect(rect(), QColor(245, 247, 250));
}
