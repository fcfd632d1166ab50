#pragma once

#include "ToastTypes.h"

#include <QWidget>

class QFrame;
class QGraphicsOpacityEffect;
class QTimer;

// A short notice over its parent: shown for msecs, then faded out in ten
// 20 ms steps, then deleted.
class ToastTip : public QWidget
{
    Q_OBJECT

public:
    ToastTip(ToastType type, ToastPosition position, const QString &text, int msecs,
             QWidget *parent = nullptr);

    // Top-left corner of a toast of size toast inside a parent of size area.
    static QPoint placeFor(ToastPosition position, const QSize &area, const QSize &toast);
    static QString iconPath(ToastType type);

private slots:
    void hideTimerSlot();

private:
    QFrame *m_frame = nullptr;
    QGraphicsOpacityEffect *m_opacityEffect = nullptr;
    QTimer *m_fadeTimer = nullptr;
    qreal m_opacity = 1.0;
};
