#pragma once

#include "BindInfo.h"
#include "KeyInfo.h"
#include "KeyType.h"
#include "ToastTypes.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// The hub through which the pages, the page container, the main window and
// the keyboard view talk without knowing each other. Any part may emit any
// signal on the single instance, from the GUI thread only: connections are
// direct, so handlers run inside the emit, and an emit from another thread
// asserts. instance() itself may be called from any thread. The hub holds
// no values. The declaration order is part of the interface: keep new
// signals out, or append them.
class SignalObject : public QObject
{
    Q_OBJECT

public:
    static SignalObject *instance();
    // The program uses instance(); tests make hubs of their own.
    explicit SignalObject(QObject *parent = nullptr);

signals:
    void sigFnLayerBtnVisible(bool visible);
    void sigKeyConfigPage(int id);
    void sigKeyBoardUpdate();
    void sigCheckRGBBtn();
    void sigKeyOptional(bool optional);
    void sigModifyChoosedKeyTouch(double mm);
    void sigOpenQuickTouchMode();
    void sigCloseQuickTouchMode();
    void sigUpdateChooseKeyQuickTouchDis(double press, double relese);
    void sigUpdateOherKeyTouch();
    void sigResetAllKeyTouchDis();
    void sigGetTouchDisSetKeyTexts(const QString &texts);
    void sigShowTouchDisKeyBorder(bool show);
    void sigShowQuickTouchKeyBorder(bool show);
    void sigSetQuickTouchKeyChoosed();
    void sigSetChoosedKeyQuickTouck();
    void sigChooseAllKey(bool checked);
    void sigChooseASDWKey();
    void sigHasKeyCheck(int quick);
    void sigHasKeyCancelCheck(int quick);
    void sigUpdateSignalSliderValue(double mm);
    void sigUpdateQuickSliderValue(double press, double release);
    void sigStopKeyTest();
    void sigStopAdjusting();
    void sigResetKeyText();
    void sigModifyKeyType(KeyType type);
    void sigResetCustomKeyType(int nResetID, const QMap<KeyType, KeyType> &table);
    void sigAddAdvanceBind(const KeyInfo &info, BindKeyType type);
    void sigDeviceAdvanceBind(const KeyInfo &info, BindKeyType type);
    void sigSomeAdvanceBind(const QStringList &list);
    void sigBindFinished(const KeyInfo &info);
    void sigDeleteKeyBind(const KeyInfo &info);
    void sigModifyBindInfo(const KeyInfo &info);
    void sigClearAllKeyBind();
    void sigDelHighKey(const KeyInfo &info);
    void sigCloseLightSpeedMode();
    void sigChangePage(int page);
    void sigUpdateKeyColorCache(int keyType, const QColor &color);
    void sigShowFnKeyColor();
    void sigShowKRGBColor(bool show);
    void sigChangeRGB(const QMap<int, QColor> &colors);
    void sigUpdateAdjustingPageMMData(ushort um);
    void sigUpdateAdjustingPageMMData2(ushort um, bool reached);
    void sigResetHighKey();
    void sigBoardReset();
    void sigShowToastTip(ToastType type, ToastPosition position, const QString &text, int msecs);
};
