// The advanced-key page with one binding of each of the eight kinds, as a
// read-out announces them (a pair shows as two rows), and two keys held in
// the key test; in Chinese and English.

#include "Gallery.h"

#include "AdvancedKeySetPageWgt.h"
#include "KeyType.h"
#include "ProfileManager.h"
#include "SignalObject.h"

namespace {

enum Key : int {
    Esc = 0,
    Q = 34,
    W = 35,
    E = 36,
    R = 37,
    T = 38,
    Y = 39,
    A = 51,
    S = 52,
    D = 53,
    F = 54,
    J = 57,
    K = 58,
    LShift = 63,
    Z = 64,
    X = 65
};

KeyInfo keyAt(int key)
{
    KeyInfo info(key);
    info.keyType = key;
    return info;
}

void announceEight(SignalObject &hub)
{
    KeyInfo dks = keyAt(W);
    dks.dksInfo.bindKey = {A, KeyNone, D, KeyNone};
    KeyInfo mpt = keyAt(Q);
    mpt.mptInfo.bindKey = {Z, X, KeyNone};
    KeyInfo mt = keyAt(E);
    mt.mtInfo = {E, LShift, E, 200};
    KeyInfo tgl = keyAt(R);
    tgl.tglInfo = {R, T, 200};
    KeyInfo end = keyAt(Y);
    end.endInfo = {Y, Esc};
    KeyInfo macro = keyAt(Esc);
    macro.macroInfo.key = Esc;
    macro.macroInfo.macroName = QStringLiteral("20240305140709");
    gallery::userTyped(macro.macroInfo.macroName);
    const QList<QPair<KeyInfo, BindKeyType>> bindings{{dks, BindDKS}, {mpt, BindMPT}, {mt, BindMT},
                                                      {tgl, BindTGL}, {end, BindEND}, {macro, BindMACRO}};
    for (const auto &binding : bindings)
        emit hub.sigDeviceAdvanceBind(binding.first, binding.second);
    // A macro the keyboard holds (its second) that no profile names.
    KeyInfo own = keyAt(LShift);
    own.macroInfo.key = LShift;
    own.macroInfo.extraValue = 1 << 8;
    emit hub.sigDeviceAdvanceBind(own, BindMACRO);
    // Pairs come back from the keyboard bound both ways.
    for (const auto &pair : {QPair<int, int>{A, D}, {D, A}}) {
        KeyInfo socd = keyAt(pair.first);
        socd.socdInfo = {pair.first, pair.second};
        emit hub.sigDeviceAdvanceBind(socd, BindSOCD);
    }
    for (const auto &pair : {QPair<int, int>{J, K}, {K, J}}) {
        KeyInfo rs = keyAt(pair.first);
        rs.rsInfo = {pair.first, pair.second};
        emit hub.sigDeviceAdvanceBind(rs, BindRS);
    }
}

void galleryAdvancedKeys()
{
    SignalObject hub;
    ProfileManager profiles;
    AdvancedKeySetPageWgt page(nullptr, nullptr, &profiles, &hub);
    page.setObjectName(QStringLiteral("advancedPage"));
    page.setAttribute(Qt::WA_StyledBackground);
    page.setStyleSheet(QStringLiteral("QWidget#advancedPage{background:white;}"));
    // Tall enough for all eleven rows; the window shows fewer and scrolls.
    page.setFixedSize(1150, 940);
    announceEight(hub);
    page.keyPressType(Hook::LeftShift);
    page.keyPressType(Hook::A);
    gallery::save(&page, QStringLiteral("advancedkeys"));
}

} // namespace

static const gallery::Scene s_advancedKeysScene("advancedkeys", galleryAdvancedKeys);
