#pragma once

#include "KeyType.h"

// Key numbers (KeyType) of the keys the tests, the gallery and the benches
// press, bind and read back, named by their label on a US keyboard.
constexpr int kEsc = KeyEsc;
constexpr int kF1 = 1;
constexpr int k1 = 17;
constexpr int k2 = 18;
constexpr int kQ = 34;
constexpr int kW = 35;
constexpr int kE = 36;
constexpr int kR = 37;
constexpr int kT = 38;
constexpr int kY = 39;
constexpr int kA = 51;
constexpr int kS = 52;
constexpr int kD = 53;
constexpr int kF = 54;
constexpr int kG = 55;
constexpr int kH = 56;
constexpr int kJ = 57;
constexpr int kK = 58;
constexpr int kL = 59;
constexpr int kLShift = 63;
constexpr int kZ = 64;
constexpr int kX = 65;
constexpr int kC = 66;
constexpr int kRShift = 74;
constexpr int kLCtrl = 76;
constexpr int kSpace = 79;
constexpr int kFn = KeyFn; // the keyboard's own Fn key: it has no key value
constexpr int kMenu = 82;
constexpr int kKeypadZero = 100;
constexpr int kKeypadDot = 101;
constexpr int kKeypadPlus = 102;
constexpr int kApp = 112;
constexpr int kStop = 116;
constexpr int kMute = 117;
constexpr int kFn1 = KeyFn1;
constexpr int kFn2 = KeyFn2;
constexpr int kFn3 = KeyFn3;
constexpr int kRgbOnOff = 141;
constexpr int kDoNothing = KeyNothing; // key value 0
constexpr int kReset = KeyReset;
constexpr int kFnKey = 154; // the "FN" function a key can carry: key value 0xE8
