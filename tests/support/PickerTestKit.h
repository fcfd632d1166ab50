#pragma once

#include "KeyChooseWgt.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDrag>
#include <QMouseEvent>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

// Drag distance the picker tests set, so that offsets around it are exact.
constexpr int kDragDistance = 10;

inline QToolButton *keyButton(KeyChooseWgt &picker, KeyChooseWgt::Page page, const QString &label)
{
    for (QAbstractButton *b : picker.keyGroup(page)->buttons()) {
        if (b->text() == label)
            return qobject_cast<QToolButton *>(b);
    }
    return nullptr;
}

// Mouse events sent straight to the widget: QTest's own moves go through
// the cursor, which the offscreen platform does not move.
inline void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                  Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void press(QWidget *w, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, pos, button, button);
}

inline void move(QWidget *w, const QPoint &pos, Qt::MouseButtons held = Qt::LeftButton)
{
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}

inline void release(QWidget *w, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// The drag the picker has just run (Qt deletes it on the next pass of the
// event loop, so it is still there right after the move).
inline QDrag *lastDrag(KeyChooseWgt &picker) { return picker.findChild<QDrag *>(); }

inline void dropDeleted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Marks every text of the picker's context, so a retranslation shows.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "KeyChooseWgt") != 0)
            return QString();
        return QStringLiteral("EN ") + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }
};
