#pragma once

#include "Hook.h"

#include <QMap>
#include <QWidget>

class QTimer;
class QToolButton;

// The key test's strip: every key held down shows as a small green button
// with its label, in the order the keys went down; a released key's button
// turns white and is removed after the fade interval, the ones behind it
// closing up. A button is as wide as its label; keys that do not fit on a
// row go on the next one, and the strip grows to hold them.
class KeyTestWgt : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultFadeMs = 800;

    explicit KeyTestWgt(QWidget *parent = nullptr);

    void setFadeInterval(int msecs) { m_fadeMs = msecs; }
    int fadeInterval() const { return m_fadeMs; }

public slots:
    void keyPressType(Hook::Type type);
    void keyUpType(Hook::Type type);

private:
    void removeFaded(QTimer *timer);
    void placeKeys();

    QList<QToolButton *> m_order;           // every button shown, in the order of its key's press
    QMap<int, QToolButton *> m_shown;       // held keys by Hook::Type
    QMap<QTimer *, QToolButton *> m_fading; // released keys by their removal timer
    int m_fadeMs = DefaultFadeMs;
};
