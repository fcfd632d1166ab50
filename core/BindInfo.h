#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Kind of a key's advanced binding. The keyboard's own key-mode number of a
// binding is this value plus 1; 6 is not used.
enum BindKeyType : int {
    BindNone = -1,
    BindDKS = 0,
    BindMPT = 1,
    BindMT = 2,
    BindTGL = 3,
    BindEND = 4,
    BindMACRO = 5,
    BindSOCD = 7,
    BindRS = 8
};

// One macro step.
struct MACRO_Key {
    bool keyDown = false; // true: press ("DOWN"), false: release ("UP")
    QString keyName;      // label of the key-name table
    int delay = 0;        // ms to wait after the step
};

// In every record `key` is the firstType of the bound key; -1 in a key list
// is an empty slot.

struct DKSInfo {
    int key = -1;
    QList<double> touchDis;   // the 4 travel points, mm
    QList<int> bindKey;       // the 4 bound KeyTypes
    QStringList triggerValue; // per bound key up to 7 "0"/"1" action switches
};

struct MTInfo {
    int key = 0;
    int pressType = -1; // sent while held
    int clickType = -1; // sent on a tap
    int delay = 200;    // hold time in ms separating the two
};

struct TGLInfo {
    int key = 0;
    int switchType = -1;
    int delay = 0; // ms
};

struct MPTInfo {
    int key = -1;
    QList<int> bindKey;      // 3 KeyTypes
    QList<int> triggerValue; // their 3 travels in um
};

struct ENDInfo {
    int key = 0;
    int switchType = -1; // sent on release
};

struct SOCDInfo {
    int key = 0;
    int switchType = -1; // partner key
};

struct RSInfo {
    int key = 0;
    int switchType = -1; // partner key
};

struct MACROInfo {
    int key = 0;
    QString macroName; // base name of the macro's file
    int extraValue = 0;
    QList<MACRO_Key> macroKeys;
};

// Records travel in QVariants and are told apart by their type; the list of
// MACRO_Key is declared by Qt's container support.
Q_DECLARE_METATYPE(MACRO_Key)
Q_DECLARE_METATYPE(DKSInfo)
Q_DECLARE_METATYPE(MTInfo)
Q_DECLARE_METATYPE(TGLInfo)
Q_DECLARE_METATYPE(MPTInfo)
Q_DECLARE_METATYPE(ENDInfo)
Q_DECLARE_METATYPE(SOCDInfo)
Q_DECLARE_METATYPE(RSInfo)
Q_DECLARE_METATYPE(MACROInfo)
