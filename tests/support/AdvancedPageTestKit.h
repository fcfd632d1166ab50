#pragma once

#include "KeyType.h"
#include "MacroSetWindow.h"
#include "MacroTableWgt.h"
#include "SetWindowTestKit.h"
#include "SwitchKeySetWindow.h"

#include <QListWidget>

// Positions in the type chooser.
enum Choice {
    ChooseDKS,
    ChooseMPT,
    ChooseMT,
    ChooseTGL,
    ChooseEND,
    ChooseSOCD,
    ChooseMACRO
};

inline int partnerOf(const KeyInfo &info)
{
    if (info.bindType == BindSOCD)
        return info.socdInfo.switchType;
    if (info.bindType == BindRS)
        return info.rsInfo.switchType;
    return KeyNone;
}

// "A 7>D": a key, its binding and a pair's partner.
inline QString describe(const KeyInfo &info)
{
    QString text = getKeyName(info.firstType) + QLatin1Char(' ') + QString::number(info.bindType);
    if (partnerOf(info) != KeyNone)
        text += QLatin1Char('>') + getKeyName(partnerOf(info));
    return text;
}

// Fills what OK needs in a set window the advanced-key page opened (the
// partner of END, SOCD and RS when one is given; the macro of that name in
// the MACRO window's list) and clicks OK.
inline OkResult fillAndCommit(AdvanceKeySetWindow *window, int partner,
                              const QString &macro = QStringLiteral("m1"))
{
    if (!window || !window->isVisible())
        return {};
    if (auto *pair = qobject_cast<SwitchKeySetWindow *>(window); pair && partner != KeyNone)
        pair->switchBtn->setKeyType(partner);
    if (auto *macroWindow = qobject_cast<MacroSetWindow *>(window)) {
        QListWidget *list = macroWindow->macroTableWgt->macroList;
        const QList<QListWidgetItem *> items = list->findItems(macro, Qt::MatchExactly);
        if (items.isEmpty())
            return {};
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    return clickOk(*window);
}
