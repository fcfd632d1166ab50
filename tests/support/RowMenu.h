#pragma once

// Picks an entry of a profile row's menu, as the user would.

#include "FileItemWgt.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The entry is chosen once the menu runs; false when it had no such entry.
inline bool chooseFromMenu(FileItemWgt *row, const QString &entry)
{
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                action->trigger();
                chosen = true;
            }
        }
        menu->close();
    });
    row->findChild<QToolButton *>("profileMenuBtn")->click();
    return chosen;
}
