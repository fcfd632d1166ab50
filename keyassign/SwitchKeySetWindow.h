#pragma once

#include "AdvanceKeySetWindow.h"
#include "KeyDragBtn.h"

class QToolButton;

// The windows that bind one other key to the key: the key sent on release
// (END) or the partner of a pair (SOCD, RS). Their records are all
// {key, switchType}.
class SwitchKeySetWindow : public AdvanceKeySetWindow
{
    Q_OBJECT

public:
    void setKeyInfo(KeyInfo info) override;

    KeyDragBtn *switchBtn = nullptr;
    // The key itself beside its partner; null in the END window.
    QToolButton *ownKeyBtn = nullptr;

protected:
    enum Kind {
        ReleaseKey,
        PartnerKey
    };

    // The window stands on its own: it has no parent.
    SwitchKeySetWindow(Kind kind, const QString &title, const QString &description);

    template<typename Record>
    Record switchRecord() const
    {
        Record record;
        record.key = keyInfo.firstType;
        record.switchType = switchBtn->keyType();
        return record;
    }

    // A pair needs a partner other than the key itself.
    QString commitRefusal() const override;

private:
    void initUI(Kind kind, const QString &description);
};
