#pragma once

#include "KeyType.h"

#include <QMap>
#include <QWidget>

class KeyChooseWgt;
class SignalObject;

// Page 2 of the page container: remaps keys on each Fn layer. It shows only
// the key picker; the keyboard view holds the keys being remapped and applies
// what this page hands it through the signal hub: a picked key for the key
// clicked last, or a preset table when the keyboard was reset. Drags from the
// picker go to the view directly and pass the page by.
class CustomKeySetPageWgt : public QWidget
{
    Q_OBJECT

public:
    // Preset ids 0..5; only the default table (0) has contents so far.
    static constexpr int kPresetCount = 6;

    // The page reaches neither the keyboard nor the profile: the keyboard
    // view applies what it emits. A null hub means SignalObject::instance().
    explicit CustomKeySetPageWgt(QWidget *parent = nullptr, SignalObject *hub = nullptr);

    // The default assignment of Fn layer 1, own KeyType to assigned KeyType.
    static QMap<KeyType, KeyType> defaultPresetMap();

public slots:
    // Sends preset btnId to the keyboard view of the current Fn layer. The
    // page container calls it with 0 during a factory reset.
    void onBtnTypeClicked(int btnId);

private:
    void initPresetMaps();
    void initUI();

    SignalObject *m_hub;
    KeyChooseWgt *keyChooseWgt = nullptr;
    QMap<KeyType, KeyType> defaultMap;
};
