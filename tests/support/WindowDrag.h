#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A drag on the window itself: a left press at (x, pressY), a move to
// (x + 20, moveY) and the release there. Returns how far the window moved.
inline QPoint dragBy(QWidget *window, int x, int pressY, int moveY)
{
    const QPoint start = window->pos();
    const QPoint press(x, pressY);
    QMouseEvent down(QEvent::MouseButtonPress, press, window->mapToGlobal(press), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &down);
    const QPoint to(x + 20, moveY);
    QMouseEvent move(QEvent::MouseMove, to, window->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, to, window->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(window, &up);
    return window->pos() - start;
}
