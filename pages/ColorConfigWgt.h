#pragma once

#include <QWidget>

class KeyboardAction;
class ProfileManager;
class SignalObject;

// Page 0 of the page container: the keyboard's lighting.
class ColorConfigWgt : public QWidget
{
    Q_OBJECT

public:
    // Null arguments mean the instances.
    explicit ColorConfigWgt(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                            ProfileManager *profiles = nullptr, SignalObject *hub = nullptr);
};
