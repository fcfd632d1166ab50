#include "AdvancedKeySetPageWgt.h"

#include "BindItemWgt.h"
#include "GlobalState.h"
#include "KeyTestWgt.h"
#include "KeyboardAction.h"
#include "ProfileManager.h"
#include "SignalObject.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcAdvancedPage, "tandry.keyassign")

// Key of the row that a SOCD or RS row stands for, and its partner.
int pairKey(const KeyInfo &info) { return info.bindType == BindRS ? info.rsInfo.key : info.socdInfo.key; }
int pairPartner(const KeyInfo &info)
{
    return info.bindType == BindRS ? info.rsInfo.switchType : info.socdInfo.switchType;
}

} // namespace

AdvancedKeySetPageWgt::AdvancedKeySetPageWgt(QWidget *parent, KeyboardAction *worker,
                                             ProfileManager *profiles, SignalObject *hub)
    : QWidget(parent)
    , m_worker(worker ? worker : KeyboardAction::instance())
    , m_profiles(profiles ? profiles : ProfileManager::instance())
    , m_hub(hub ? hub : SignalObject::instance())
{
    initLeftWidget();
    initRightWidget();
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(leftWgt);
    layout->addWidget(rightWgt);
    initConnect();

    hook.installHook();
    connect(&hook, &Hook::sendPressKeyType, this, &AdvancedKeySetPageWgt::keyPressType);
    connect(&hook, &Hook::sendUpKeyType, this, &AdvancedKeySetPageWgt::keyUpType);
}

void AdvancedKeySetPageWgt::keyPressType(Hook::Type type) { keyTestWgt->keyPressType(type); }

void AdvancedKeySetPageWgt::keyUpType(Hook::Type type) { keyTestWgt->keyUpType(type); }

void AdvancedKeySetPageWgt::initLeftWidget()
{
    leftWgt = new QWidget;
    leftWgt->setFixedWidth(400);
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
        "QLabel{padding-left:10px;background:lightgray;border-radius:4px;font-size:20px;color:#333333;}"));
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
    connect(m_hub, &SignalObject::sigDeviceAdvanceBind, this, &AdvancedKeySetPageWgt::onDeviceAdvanceBind);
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
    // switched to; a key it does not hold keeps the row's own record.
    for (int i = 0; i < rowCount(); ++i) {
        BindItemWgt *row = rowAt(i);
        const auto found = g_baseLayerKeyInfos.constFind(row->keyInfo().firstType);
        if (found != g_baseLayerKeyInfos.constEnd())
            row->setKeyInfo(found.value());
        row->update();
    }
    QWidget::showEvent(event);
}

// --- rows -----------------------------------------------------------------------

int AdvancedKeySetPageWgt::rowCount() const { return bindItemList->count(); }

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

int AdvancedKeySetPageWgt::pairRowOf(int bindType, int key) const
{
    for (int i = 0; i < rowCount(); ++i) {
        const KeyInfo &info = rowAt(i)->keyInfo();
        if (info.bindType == bindType && pairKey(info) == key)
            return i;
    }
    return -1;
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
    connect(row, &BindItemWgt::sigDeleteItem, this, [this, item, row] { deleteBindItem(item, row); });
    g_bindItemListFull = rowCount() >= kFullListRows;
}

KeyInfo AdvancedKeySetPageWgt::removeRow(int index)
{
    QListWidgetItem *item = bindItemList->item(index);
    QWidget *widget = bindItemList->itemWidget(item);
    const KeyInfo info = qobject_cast<BindItemWgt *>(widget)->keyInfo();
    // Detaching the row widget deletes it through the event loop.
    bindItemList->removeItemWidget(item);
    delete bindItemList->takeItem(index);
    return info;
}

void AdvancedKeySetPageWgt::clearFullFlagIfRoom()
{
    if (rowCount() < kFullListRows)
        g_bindItemListFull = false;
}

void AdvancedKeySetPageWgt::removeBindingOf(const KeyInfo &info, int key)
{
    m_worker->clearAdvancedKey(key, info.bindType);
    m_profiles->RemoveBoardAdvancedKey(key);
}

void AdvancedKeySetPageWgt::deleteBindItem(QListWidgetItem *item, BindItemWgt *row)
{
    Q_UNUSED(row)
    const int index = bindItemList->row(item);
    if (index < 0)
        return;
    const KeyInfo deleted = removeRow(index);
    emit m_hub->sigDeleteKeyBind(deleted);
    updateMacroCount();

    if (deleted.bindType == BindSOCD || deleted.bindType == BindRS) {
        removeBindingOf(deleted, pairKey(deleted));
        // Both keys of a pair go, whichever row was deleted.
        const int partnerRow = pairRowOf(deleted.bindType, pairPartner(deleted));
        if (partnerRow >= 0) {
            const KeyInfo partner = removeRow(partnerRow);
            emit m_hub->sigDeleteKeyBind(partner);
            updateMacroCount();
            removeBindingOf(partner, pairKey(partner));
        }
    } else {
        removeBindingOf(deleted, deleted.firstType);
    }
    clearFullFlagIfRoom();
}

void AdvancedKeySetPageWgt::clearAllBindItems()
{
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        const KeyInfo removed = removeRow(0);
        emit m_hub->sigDeleteKeyBind(removed);
        updateMacroCount();
        m_worker->clearAdvancedKey(removed.firstType, removed.bindType);
        clearFullFlagIfRoom();
    }
}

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

void AdvancedKeySetPageWgt::onKB2LayoutDB(const QVariant &layout)
{
    Q_UNUSED(layout)
    qCDebug(lcAdvancedPage) << "key read-out published: advanced-key rows cleared";
    removeRowsSilently(0, rowCount());
}
