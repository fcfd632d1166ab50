#pragma once

#include "BindInfo.h"

#include <QColor>
#include <QString>

// Everything known about one key of the on-screen keyboard on one Fn layer.
// A plain value type; only the record named by bindType is meaningful.
struct KeyInfo {
    KeyInfo() = default;
    explicit KeyInfo(int type);

    // The colour of a key that nothing colours.
    static QColor plainColor() { return QColor(245, 247, 250); }

    int firstType = 0; // the key's own KeyType: its identity
    int keyType = 0;   // KeyType assigned on its layer
    QString keyName;   // label of keyType
    QColor keyColor = plainColor();
    double keyTouchDis = 1.5; // mm
    bool isTouchDisSet = false;
    bool isQuickTouch = false;
    double quickTouchPressDis = 0.0; // mm
    double quickTouchUpDis = 0.0;    // mm
    int bindType = BindNone;
    DKSInfo dksInfo;
    MTInfo mtInfo;
    TGLInfo tglInfo;
    MPTInfo mptInfo;
    ENDInfo endInfo;
    SOCDInfo socdInfo;
    RSInfo rsInfo;
    MACROInfo macroInfo;
};
