/*
 * Keeps the list of advanced-key bindings and carries changes to it to the keyboard, the profile
 * and, through hub signals, the keyboard view. A new or changed binding starts with a set window;
 * its commit reads a record, checks it for conflicts, updates the rows, sends the record and
 * stores it in the profile. The rows change before the keyboard has answered, so the result
 * handlers put the former state back when the change did not take. Pair types involve two keys,
 * which may appear as two rows pointing at each other or as a single row, and much of the code
 * here keeps both halves consistent.
 */
#include "AdvancedKeySetPageWgt.h"

#include "AdvancedKeyTypeUi.h"
#include "AdvancedKeyTypes.h"
#include "BindItemWgt.h"
#include "BindingRecords.h"
#include "ChangeFeedback.h"
#include "GlobalState.h"
#include "KB2ActionData.h"
#include "KB2Request.h"
#include "KeyAssignLog.h"
#include "KeyTestWgt.h"
#include "KeyType.h"
#include "KeyboardAction.h"
#include "ProfileManager.h"
#include "SignalObject.h"
#include "SwitchKeySetWindow.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Where a set window opens, from the page's top-left corner.
const QPoint kSetWindowOffset(-10, -360);

// A type without a table entry counts as no pair, so unknown values take the single-key paths.
bool isPair(int type)
{
    const AdvancedKeyType *t = AdvancedKeyTypes::of(type);
    return t && t->isPair;
}

bool isKnownType(int type) { return AdvancedKeyTypeUis::of(type) != nullptr; }

// The key a SOCD or RS row's record stands for, and its partner.
int pairKey(const KeyInfo &info) { return BindingRecords::pairKeyOf(info); }
int pairPartner(const KeyInfo &info) { return BindingRecords::partnerOf(info); }

// `base` as the key's `type` pair with `partner`; the row and the keyboard
// view know a key by firstType and show keyType.
KeyInfo pairInfo(const KeyInfo &base, int type, int key, int partner)
{
    KeyInfo info = base;
    info.firstType = key;
    info.keyType = key;
    BindingRecords::setPair(info, type, key, partner);
    return info;
}

} // namespace

// Null arguments fall back to the shared instances, and a null device to the worker's model. That
// last fallback reads m_worker, so m_worker must be declared before m_device: members are
// initialised in declaration order.
AdvancedKeySetPageWgt::AdvancedKeySetPageWgt(QWidget *parent, KeyboardAction *worker,
                                             ProfileManager *profiles, SignalObject *hub,
                                             KB2ActionData *device)
    : QWidget(parent)
    , m_worker(worker ? worker : KeyboardAction::instance())
    , m_device(device ? device : m_worker->model())
    , m_profiles(profiles ? profiles : ProfileManager::instance())
    , m_hub(hub ? hub : SignalObject::instance())
{
    // The left side must be built first: initRightWidget ends in retranslateUi, which also sets
    // the left side's labels, and the hook below needs keyTestWgt.
    initLeftWidget();
    initRightWidget();
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(leftWgt);
    layout->addWidget(rightWgt);
    initConnect();

    hook.installHook();
    // While the key test shows, it has the keyboard to itself.
    hook.takeKeysWhileShown(keyTestWgt);
    connect(&hook, &Hook::sendPressKeyType, this, &AdvancedKeySetPageWgt::keyPressType);
    connect(&hook, &Hook::sendUpKeyType, this, &AdvancedKeySetPageWgt::keyUpType);
}

// Deletes the window while the page's own members still exist; with no window open the pointer is
// null and nothing happens.
AdvancedKeySetPageWgt::~AdvancedKeySetPageWgt() { delete setWindow; }

void AdvancedKeySetPageWgt::keyPressType(Hook::Type type) { keyTestWgt->keyPressType(type); }

void AdvancedKeySetPageWgt::keyUpType(Hook::Type type) { keyTestWgt->keyUpType(type); }

void AdvancedKeySetPageWgt::initLeftWidget()
{
    leftWgt = new QWidget;
    leftWgt->setFixedWidth(400);
    // The leading dot limits the rule to plain QWidget objects, so the labels inside, being
    // subclasses, get no border of their own.
    leftWgt->setStyleSheet(QStringLiteral(".QWidget{border-right:1px solid lightgray;}"));
    titleLabel = new QLabel;
    titleLabel->setStyleSheet(QStringLiteral("QLabel{font-size:20px;color:#333333;}"));
    descLabel = new QLabel;
    descLabel->setWordWrap(true);
    descLabel->setStyleSheet(QStringLiteral("QLabel{font-size:16px;color:#AAAAAA;}"));
    keyTestLabel = new QLabel;
    keyTestWgt = new KeyTestWgt;

    auto *layout = new QVBoxLayout(leftWgt);
    layout->setSpacing(20);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->addWidget(titleLabel);
    layout->addWidget(descLabel);
    layout->addStretch();
    layout->addWidget(keyTestLabel);
    layout->addWidget(keyTestWgt);
}

void AdvancedKeySetPageWgt::initRightWidget()
{
    rightWgt = new QWidget;
    rightWgt->setMinimumWidth(600);
    bindItemList = new QListWidget;
    bindItemList->setObjectName(QStringLiteral("BindItemList"));
    bindItemList->setFixedWidth(620);
    bindTitleLabel = new QLabel;
    bindTitleLabel->setStyleSheet(QStringLiteral("QLabel{font-size:20px;color:#333333;}"));
    macroCountLabel = new QLabel;
    macroCountLabel->setStyleSheet(QStringLiteral(
        "QLabel{padding-left:10px;padding-right:10px;background:lightgray;border-radius:4px;font-size:20px;color:#333333;}"));
    macroCountLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *grid = new QGridLayout(rightWgt);
    grid->addWidget(bindTitleLabel, 0, 0, Qt::AlignLeft);
    grid->addWidget(macroCountLabel, 0, 1, Qt::AlignLeft);
    grid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed), 0, 2);
    grid->addWidget(bindItemList, 1, 0, 1, 3);
    grid->setSpacing(10);
    grid->setContentsMargins(30, 30, 30, 30);
    retranslateUi();
}

void AdvancedKeySetPageWgt::initConnect()
{
    connect(m_hub, &SignalObject::sigAddAdvanceBind, this, &AdvancedKeySetPageWgt::onAddAdvanceBind);
    connect(m_hub, &SignalObject::sigDeviceAdvanceBind, this, &AdvancedKeySetPageWgt::onDeviceAdvanceBind);
    connect(m_hub, &SignalObject::sigModifyBindInfo, this, &AdvancedKeySetPageWgt::onModifyBindInfo);
    connect(m_hub, &SignalObject::sigClearAllKeyBind, this, &AdvancedKeySetPageWgt::onClearAllKeyBind);
    connect(m_hub, &SignalObject::sigDelHighKey, this, &AdvancedKeySetPageWgt::onDelHighKey);
    connect(m_worker, &KeyboardAction::sigKB2LayoutDB, this, &AdvancedKeySetPageWgt::onKB2LayoutDB);
}

void AdvancedKeySetPageWgt::retranslateUi()
{
    titleLabel->setText(tr("高级键"));
    descLabel->setText(tr("选择任意按键来绑定高级键，高级键设置个数不限制，但宏按键总数量限制16个。"
                          "注意：绑定高级键后原本主层与Fn层的键值都将失效。"));
    keyTestLabel->setText(tr("按键测试"));
    bindTitleLabel->setText(tr("当前绑定值"));
    updateMacroCount();
}

void AdvancedKeySetPageWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void AdvancedKeySetPageWgt::showEvent(QShowEvent *event)
{
    // The keyboard view exported its layer-0 keys just before this page was
    // switched to. A key it does not hold keeps its row as it is; a record
    // without a binding the row could show only renames the row's key.
    for (int i = 0; i < rowCount(); ++i) {
        BindItemWgt *row = rowAt(i);
        const auto found = g_baseLayerKeyInfos.constFind(row->keyInfo().firstType);
        if (found != g_baseLayerKeyInfos.constEnd()) {
            if (isKnownType(found->bindType)) {
                row->setKeyInfo(found.value());
            } else {
                KeyInfo renamed = row->keyInfo();
                renamed.keyType = found->keyType;
                renamed.keyName = found->keyName;
                row->setKeyInfo(renamed);
            }
        }
        row->update();
    }
    // A row may have taken over a different binding type above, which changes the number of macro
    // rows.
    updateMacroCount();
    QWidget::showEvent(event);
}

// --- rows -----------------------------------------------------------------------

int AdvancedKeySetPageWgt::rowCount() const { return bindItemList->count(); }

// Callers use the result without a null check, so the index must be in range and each list item
// must have its row widget. addBindItem sets the widget right after inserting the item, and
// removeRow deletes the item right after detaching it.
BindItemWgt *AdvancedKeySetPageWgt::rowAt(int index) const
{
    return qobject_cast<BindItemWgt *>(bindItemList->itemWidget(bindItemList->item(index)));
}

int AdvancedKeySetPageWgt::rowOfKey(int firstType) const
{
    for (int i = 0; i < rowCount(); ++i) {
        if (rowAt(i)->keyInfo().firstType == firstType)
            return i;
    }
    return -1;
}

// Finds the other half of a pair. For key A with partner D it looks for the row whose own key is D
// and whose partner is A; A's own row, pointing at D, does not match.
int AdvancedKeySetPageWgt::pairRowPointingAt(int type, int key, int partner) const
{
    for (int i = 0; i < rowCount(); ++i) {
        const KeyInfo &info = rowAt(i)->keyInfo();
        if (info.bindType == type && pairKey(info) == partner && pairPartner(info) == key)
            return i;
    }
    return -1;
}

// A key is held if it has a row of its own or is the partner in a pair row. `except` exempts one
// key's row from the partner test only. With a single row A paired with D, keyIsHeld(D, KeyNone)
// is true and keyIsHeld(D, A) is false; once D has its own row, both are true.
bool AdvancedKeySetPageWgt::keyIsHeld(int key, int except) const
{
    for (int i = 0; i < rowCount(); ++i) {
        const KeyInfo &info = rowAt(i)->keyInfo();
        if (info.firstType == key)
            return true;
        if (info.firstType != except && isPair(info.bindType) && pairPartner(info) == key)
            return true;
    }
    return false;
}

int AdvancedKeySetPageWgt::macroRowCount() const
{
    int count = 0;
    for (int i = 0; i < rowCount(); ++i)
        count += rowAt(i)->keyInfo().bindType == BindMACRO ? 1 : 0;
    return count;
}

void AdvancedKeySetPageWgt::updateMacroCount()
{
    macroCountLabel->setText(tr("绑定宏数量 ")
                             + QStringLiteral("%1/%2").arg(macroRowCount()).arg(kMaxMacroRows));
}

void AdvancedKeySetPageWgt::addBindItem(const KeyInfo &info)
{
    auto *row = new BindItemWgt;
    row->initUI();
    row->setObjectName(QStringLiteral("BindItemWgt"));
    row->setFixedSize(500, 70);
    row->setKeyInfo(info);
    auto *item = new QListWidgetItem;
    bindItemList->insertItem(bindItemList->count(), item);
    bindItemList->setItemWidget(item, row);
    updateMacroCount();
    // Captures the item rather than its index, because removing a row above would shift the index;
    // deleteBindItem looks the position up when it is needed.
    connect(row, &BindItemWgt::sigDeleteItem, this, [this, item] { deleteBindItem(item); });
    connect(row, &QAbstractButton::clicked, this, [this, row] {
        const KeyInfo clicked = row->keyInfo();
        onModifyBindInfo(clicked);
    });
    g_bindItemListFull = rowCount() >= kFullListRows;
}

void AdvancedKeySetPageWgt::updateBindItem(const KeyInfo &info)
{
    // A key without a row is ignored here; callers that need one added must check with rowOfKey
    // first.
    const int index = rowOfKey(info.firstType);
    if (index >= 0)
        rowAt(index)->setKeyInfo(info);
    updateMacroCount();
}

// Takes out the row alone and hands back its binding. Telling the keyboard view, the keyboard and
// the profile, and clearing the full flag, is left to the callers, which differ in what they need.
KeyInfo AdvancedKeySetPageWgt::removeRow(int index)
{
    QListWidgetItem *item = bindItemList->item(index);
    // Must be a copy: the row widget that holds the original goes away below, while callers still
    // need the binding.
    const KeyInfo info = rowAt(index)->keyInfo();
    // An open window for this key would otherwise still be able to commit a binding whose row is
    // gone.
    closeSetWindowOf(info.firstType);
    // Detaching the row widget deletes it through the event loop.
    bindItemList->removeItemWidget(item);
    // takeItem passes ownership to the caller, so the item has to be deleted here.
    delete bindItemList->takeItem(index);
    updateMacroCount();
    return info;
}

void AdvancedKeySetPageWgt::clearFullFlagIfRoom()
{
    // Only lowers the flag; raising it is left to addBindItem, which recomputes it after each
    // insertion.
    if (rowCount() < kFullListRows)
        g_bindItemListFull = false;
}

void AdvancedKeySetPageWgt::clearBinding(int key, int type)
{
    m_device->clearAdvancedKey(key, type);
    m_profiles->RemoveBoardAdvancedKey(key);
}

// Frees the second key of a pair in one of three ways. For key A and partner D: a row D pointing
// at A is removed and D cleared; if no row holds D apart from A's own, D is reported as deleted
// and cleared without a row to remove; if D belongs to some other binding, it is left untouched.
void AdvancedKeySetPageWgt::releasePartner(int type, int key, int partner)
{
    // A negative partner means none was set, and a partner equal to the key would clear the key
    // itself.
    if (partner < 0 || partner == key)
        return;
    // Only a row that points back is the other half of this pair.
    const int index = pairRowPointingAt(type, key, partner);
    if (index >= 0) {
        emit m_hub->sigDeleteKeyBind(removeRow(index));
    } else if (!keyIsHeld(partner, key)) {
        // A pair shown as one row: the keyboard holds the partner too.
        emit m_hub->sigDeleteKeyBind(pairInfo(KeyInfo(partner), type, partner, key));
    } else {
        return;
    }
    clearBinding(partner, type);
}

void AdvancedKeySetPageWgt::deleteBindItem(QListWidgetItem *item)
{
    const int index = bindItemList->row(item);
    // The item is no longer in the list, so there is nothing to delete.
    if (index < 0)
        return;
    const KeyInfo deleted = removeRow(index);
    emit m_hub->sigDeleteKeyBind(deleted);
    // The change step captures by reference and so has to run before this method returns. The
    // result step holds its own copy of the deleted binding and can run later.
    ChangeFeedback::run(
        *m_device, this, m_hub,
        [&] {
            if (isPair(deleted.bindType)) {
                clearBinding(pairKey(deleted), deleted.bindType);
                // Both keys of a pair go, whichever row was deleted.
                releasePartner(deleted.bindType, pairKey(deleted), pairPartner(deleted));
            } else {
                clearBinding(deleted.firstType, deleted.bindType);
            }
        },
        [this, deleted](const KB2ChangeResult &result) {
            // Mode 0 asks whether the key is now without an advanced binding; if that cannot be
            // confirmed, the row comes back.
            if (!keyboardHolds(result, deleted.firstType, 0))
                showBindingAgain(deleted);
        });
    // Checked last because deleting a pair can remove two rows.
    clearFullFlagIfRoom();
}

void AdvancedKeySetPageWgt::clearAllBindItems()
{
    // The count is taken once and index 0 removed that many times, since the remaining rows move
    // up after each removal.
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        const KeyInfo removed = removeRow(0);
        emit m_hub->sigDeleteKeyBind(removed);
        m_device->clearAdvancedKey(removed.firstType, removed.bindType);
        clearFullFlagIfRoom();
    }
}

// Adds a row for a binding that comes in through the hub, without writing to the keyboard or the
// profile. If the key already has a row, that row stays as it is and its own binding is reported
// instead; a full list ignores the call.
void AdvancedKeySetPageWgt::onDeviceAdvanceBind(const KeyInfo &key, BindKeyType type)
{
    if (rowCount() >= kFullListRows)
        return;
    const int existing = rowOfKey(key.firstType);
    if (existing >= 0) {
        emit m_hub->sigBindFinished(rowAt(existing)->keyInfo());
        return;
    }
    KeyInfo bound = key;
    bound.bindType = type;
    addBindItem(bound);
    emit m_hub->sigBindFinished(bound);
}

// Removes `count` rows starting at `index`; the index stays fixed because later rows move up.
// Unlike deleteBindItem it sends no delete signal and writes nothing to the keyboard or profile.
void AdvancedKeySetPageWgt::removeRowsSilently(int index, int count)
{
    for (int i = 0; i < count; ++i)
        removeRow(index);
    updateMacroCount();
    clearFullFlagIfRoom();
}

void AdvancedKeySetPageWgt::onClearAllKeyBind() { removeRowsSilently(0, rowCount()); }

void AdvancedKeySetPageWgt::onDelHighKey(const KeyInfo &key)
{
    const int index = rowOfKey(key.firstType);
    if (index >= 0)
        removeRowsSilently(index, 1);
}

// The signal itself is what counts, not its payload: the rows describe the state before the
// read-out, and bindings can come back through onDeviceAdvanceBind.
void AdvancedKeySetPageWgt::onKB2LayoutDB(const QVariant &layout)
{
    Q_UNUSED(layout)
    qCDebug(lcKeyAssign) << "key read-out published: advanced-key rows cleared";
    removeRowsSilently(0, rowCount());
}

// --- set windows ----------------------------------------------------------------

QString AdvancedKeySetPageWgt::heldKeyRefusal(int key) const
{
    return tr("按键 %1 已绑定高级键，请先删除它的绑定。").arg(getKeyName(key));
}

// Empty means the partner may be used. If A is already paired with D, D passes again, while F is
// refused if it has a row or is the partner in another key's pair. A's own row never counts as
// such a conflict, since A is the exempted key.
QString AdvancedKeySetPageWgt::partnerRefusal(int type, const KeyInfo &key, int partner) const
{
    if (!isPair(type) || partner < 0)
        return QString();
    // The partner the binding already has may stay.
    if (key.bindType == type && pairPartner(key) == partner)
        return QString();
    return keyIsHeld(partner, key.firstType) ? heldKeyRefusal(partner) : QString();
}

void AdvancedKeySetPageWgt::showInfo(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, tr("提示"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void AdvancedKeySetPageWgt::onAddAdvanceBind(const KeyInfo &key, BindKeyType type)
{
    if (type == BindMACRO && macroRowCount() >= kMaxMacroRows) {
        showInfo(tr("宏高级键最多绑定16个"));
        return;
    }
    // A second limit besides the row count: the keyboard's macro slots can be full while the list
    // still has room for macro rows.
    if (type == BindMACRO && m_device->macroCount() >= KB2ActionData::kMacroSlots) {
        showInfo(tr("键盘最多保存4个宏，请先删除一个宏按键的绑定。"));
        return;
    }
    // The keyboard view shows the second key of a pair bound only for SOCD.
    if (keyIsHeld(key.firstType, KeyNone)) {
        showInfo(heldKeyRefusal(key.firstType));
        return;
    }
    // The window may open only after a read from the keyboard, so key and type are captured by
    // value.
    whenTravelStepsKnown(type, [this, key, type] {
        AdvanceKeySetWindow *window = createSetWindow(key, type);
        if (!window)
            return;
        connect(window, &PopWindow::sigCommit, this, [this, type, key] { commitNewBind(type, key); });
        placeSetWindow();
    });
}

void AdvancedKeySetPageWgt::onModifyBindInfo(const KeyInfo &key)
{
    whenTravelStepsKnown(key.bindType, [this, key] {
        AdvanceKeySetWindow *window = createSetWindow(key, key.bindType);
        if (!window)
            return;
        // Loading follows setKeyInfo, which createSetWindow has called, and precedes showing, so
        // the window appears with the existing binding in it.
        window->loadBindInfo(key);
        connect(window, &PopWindow::sigCommit, this, [this, key] { commitModifyBind(key); });
        placeSetWindow();
    });
}

// Runs `open` at once for types that set no travel or when the precision record has been read;
// otherwise it reads first and opens on success, showing a toast on failure. An unknown type also
// goes straight through, and createSetWindow then logs and rejects it.
void AdvancedKeySetPageWgt::whenTravelStepsKnown(int type, const std::function<void()> &open)
{
    const AdvancedKeyTypeUi *ui = AdvancedKeyTypeUis::of(type);
    if (!ui || !ui->setsTravel || m_device->isRecordRead(KB2ReqQueryPrecision)) {
        open();
        return;
    }
    // Travels shown on steps the keyboard did not report would go out as
    // travels nobody chose.
    m_device->readFirst(KB2ReqQueryPrecision, this, [this, open](KB2ChangeResult result) {
        if (result.ok())
            open();
        else
            ChangeFeedback::toastFailure(m_hub, result);
    });
}

AdvanceKeySetWindow *AdvancedKeySetPageWgt::createSetWindow(const KeyInfo &key, int type)
{
    if (!isKnownType(type)) {
        qCWarning(lcKeyAssign) << "no set window for binding type" << type << "of key" << key.firstType;
        return nullptr;
    }
    // One set window exists at a time. The old one is dropped only after the type check, so a
    // request of unknown type leaves it open.
    dropSetWindow();
    AdvanceKeySetWindow *window = AdvancedKeyTypeUis::of(type)->createWindow(this, m_worker);
    window->setKeyInfo(key);
    // The cast below is unchecked, so the type table must give each pair type a window derived
    // from SwitchKeySetWindow.
    if (isPair(type)) {
        // OK names the partner that is already bound, like the window's own
        // refusals, and the window stays open for another.
        auto *pairWindow = static_cast<SwitchKeySetWindow *>(window);
        // Key and partner are read when OK is pressed, not now, so the check sees the partner
        // chosen by then.
        window->setCommitCheck([this, pairWindow, type] {
            return partnerRefusal(type, pairWindow->currentKeyInfo(), pairWindow->switchBtn->keyType());
        });
    }
    setWindow = window;
    return window;
}

void AdvancedKeySetPageWgt::dropSetWindow()
{
    if (!setWindow)
        return;
    // Cuts the window's connections to the page first, so a dropped window can no longer commit.
    setWindow->disconnect(this);
    setWindow->hide();
    // Deferred deletion keeps the object alive until the event loop runs again, so a call made
    // from inside one of the window's own signals does not destroy it there.
    setWindow->deleteLater();
    setWindow = nullptr;
}

void AdvancedKeySetPageWgt::closeSetWindowOf(int firstType)
{
    if (setWindow && setWindow->currentKeyInfo().firstType == firstType) {
        qCDebug(lcKeyAssign) << "set window of key" << firstType << "closed with its row";
        dropSetWindow();
    }
}

AdvanceKeySetWindow *AdvancedKeySetPageWgt::currentSetWindow() const { return setWindow.data(); }

void AdvancedKeySetPageWgt::placeSetWindow()
{
    // With the page's corner at (400, 500) on screen the window opens at (390, 140). A window must
    // have been created before this call.
    setWindow->move(mapToGlobal(kSetWindowOffset));
    setWindow->show();
    setWindow->activateWindow();
}

// Reads the open window's record and writes it into `info`. The window must be the one created for
// `type`, because the reader is picked by type alone. On false the commit methods stop before
// changing anything.
bool AdvancedKeySetPageWgt::takeRecord(int type, KeyInfo &info, QVariant &record) const
{
    const AdvancedKeyTypeUi *ui = AdvancedKeyTypeUis::of(type);
    if (!ui)
        return false;
    record = ui->readWindow(setWindow.data());
    return BindingRecords::setRecord(info, record);
}

void AdvancedKeySetPageWgt::sendRecord(const QVariant &record) { BindingRecords::send(*m_device, record); }

void AdvancedKeySetPageWgt::commitNewBind(int type, const KeyInfo &key)
{
    KeyInfo own = key;
    QVariant record;
    if (!takeRecord(type, own, record))
        return;
    // Rows may have come from the keyboard or a profile while the window
    // was open.
    QString refusal = keyIsHeld(key.firstType, KeyNone) ? heldKeyRefusal(key.firstType) : QString();
    // The partner is taken from the record just read, but checked against `key`, the state before
    // the window opened.
    if (refusal.isEmpty() && isPair(type))
        refusal = partnerRefusal(type, key, pairPartner(own));
    if (!refusal.isEmpty()) {
        showInfo(refusal);
        return;
    }

    // A pair gets two mirrored rows: binding A with partner D adds A pointing at D, then D
    // pointing at A.
    addBindItem(own);
    if (isPair(type)) {
        const KeyInfo partner = pairInfo(key, type, pairPartner(own), own.firstType);
        if (type == BindSOCD) {
            qCDebug(lcKeyAssign) << "新增高级键组件";
            qCDebug(lcKeyAssign) << "info1:" << own.bindType << own.firstType << own.socdInfo.key
                                 << own.socdInfo.switchType;
            qCDebug(lcKeyAssign) << "新增高级键组件2";
            qCDebug(lcKeyAssign) << "info1:" << partner.bindType << partner.firstType << partner.socdInfo.key
                                 << partner.socdInfo.switchType;
        }
        addBindItem(partner);
    }
    emit m_hub->sigBindFinished(own);
    ChangeFeedback::run(*m_device, this, m_hub, [this, &record] { sendRecord(record); },
                        [this, own, type](const KB2ChangeResult &result) {
                            // The new binding stays if the keyboard, though silent, is known to
                            // hold the mode of this type; otherwise the rows just added are taken
                            // out again.
                            if (!keyboardHolds(result, own.firstType, keyModeOf(BindKeyType(type))))
                                dropNewBinding(own, type);
                        });
    // For a pair only the key it was bound on has an entry.
    m_profiles->UpdateBoardAdvancedKey(record);
}

// `key` is the binding as it was when the window opened and `changed` the one it now holds. Both
// are kept, because a failed change is undone by comparing them.
void AdvancedKeySetPageWgt::commitModifyBind(const KeyInfo &key)
{
    KeyInfo changed = key;
    QVariant record;
    if (!takeRecord(key.bindType, changed, record))
        return;

    if (isPair(key.bindType) && pairPartner(changed) != pairPartner(key)) {
        const QString refusal = partnerRefusal(key.bindType, key, pairPartner(changed));
        if (!refusal.isEmpty()) {
            showInfo(refusal);
            return;
        }
        // The old partner goes from the keyboard and the list before the
        // new one is paired, so neither key is left bound to a stale half;
        // the keyboard view clears both keys of a deleted pair record, so it
        // must see the new pair last.
        releasePartner(key.bindType, key.firstType, pairPartner(key));
        // The key may lack a row when its pair was shown as one. With a single row A pointing at
        // D, changing D's partner to F makes releasePartner remove row A; D then gets a new row
        // pointing at F, and F one pointing at D.
        if (rowOfKey(key.firstType) < 0)
            addBindItem(changed);
        else
            updateBindItem(changed);
        // Adds no duplicate: partnerRefusal turns away a new partner that already has a row.
        addBindItem(pairInfo(key, key.bindType, pairPartner(changed), key.firstType));
    } else {
        updateBindItem(changed);
    }
    emit m_hub->sigBindFinished(changed);
    ChangeFeedback::run(*m_device, this, m_hub, [this, &record] { sendRecord(record); },
                        [this, key, changed](const KB2ChangeResult &result) {
                            if (!keyboardHolds(result, key.firstType, keyModeOf(BindKeyType(key.bindType))))
                                showBindingBefore(key, changed);
                        });
    m_profiles->UpdateBoardAdvancedKey(record);
}

void AdvancedKeySetPageWgt::showBindingAgain(const KeyInfo &deleted)
{
    // The keyboard keeps the binding: so do the list, the key and the
    // profile.
    restoreRow(deleted);
    // The partner's row is rebuilt only if that key has none by now. It gets no profile entry,
    // because the pair is stored under the deleted row's key.
    if (isPair(deleted.bindType) && rowOfKey(pairPartner(deleted)) < 0)
        restoreRow(pairInfo(deleted, deleted.bindType, pairPartner(deleted), pairKey(deleted)), false);
}

void AdvancedKeySetPageWgt::dropNewBinding(const KeyInfo &own, int type)
{
    // Not taken: the key shows no binding again.
    dropRowOf(own.firstType);
    if (isPair(type)) {
        // Only a row still pointing back is removed, so a binding the partner has gained since
        // then survives.
        const int partnerRow = pairRowPointingAt(type, own.firstType, pairPartner(own));
        if (partnerRow >= 0)
            emit m_hub->sigDeleteKeyBind(removeRow(partnerRow));
    }
    m_profiles->RemoveBoardAdvancedKey(own.firstType);
    clearFullFlagIfRoom();
}

// Undoes commitModifyBind. If A went from partner D to F, row F is removed, D gets its row back
// unless it has one, and A is shown with D again.
void AdvancedKeySetPageWgt::showBindingBefore(const KeyInfo &key, const KeyInfo &changed)
{
    if (isPair(key.bindType) && pairPartner(changed) != pairPartner(key)) {
        const int newPartner = pairRowPointingAt(key.bindType, key.firstType, pairPartner(changed));
        if (newPartner >= 0)
            emit m_hub->sigDeleteKeyBind(removeRow(newPartner));
        if (rowOfKey(pairPartner(key)) < 0)
            restoreRow(pairInfo(key, key.bindType, pairPartner(key), key.firstType), false);
    }
    // Comes last because deleting the new partner's pair record clears both of its keys in the
    // keyboard view, this key included.
    restoreRow(key);
}

// Decides whether a change without an answer arrived after all: the device data must know the key
// and show the expected mode, with 0 for no binding. Other outcomes give false, success included,
// so the result steps rely on being called only for changes that did not succeed.
bool AdvancedKeySetPageWgt::keyboardHolds(const KB2ChangeResult &result, int key, int mode) const
{
    return result.outcome == KB2ChangeResult::NoReply && m_device->isKeyKnown(key)
           && m_device->keyBinding(key) == mode;
}

void AdvancedKeySetPageWgt::dropRowOf(int firstType)
{
    const int index = rowOfKey(firstType);
    if (index >= 0)
        emit m_hub->sigDeleteKeyBind(removeRow(index));
}

// Updates the key's row or adds one if it is gone, so it works whether or not the row survived,
// and reports the binding through the hub. Callers pass false for profileEntry when restoring a
// pair's partner.
void AdvancedKeySetPageWgt::restoreRow(const KeyInfo &info, bool profileEntry)
{
    if (rowOfKey(info.firstType) >= 0)
        updateBindItem(info);
    else
        addBindItem(info);
    emit m_hub->sigBindFinished(info);
    // For a pair only the key it was bound on has an entry.
    const QVariant record = BindingRecords::recordOf(info);
    // A binding that yields no valid record is shown but not written to the profile.
    if (profileEntry && record.isValid())
        m_profiles->UpdateBoardAdvancedKey(record);
}
