#pragma once

#include "AdvancedKeyTypeUi.h"
#include "BindInfo.h"
#include "KeyInfo.h"
#include "SignalObject.h"

#include <QDialog>

class QButtonGroup;

// The floating list from which the user picks the advanced-key type of a key
// without binding. Each keyboard view owns one and reuses it for every key:
// setKeyInfo, then move, show and activate. A choice reports the key and the
// type through the hub and hides the list; losing activation hides it
// without a report.
class AdvanceTypeChooseWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int TypeCount = int(AdvancedKeyTypeUis::kChooserOrder.size());

    explicit AdvanceTypeChooseWindow(QWidget *parent = nullptr, SignalObject *hub = SignalObject::instance());

    // The key the next choice is for; nothing else changes.
    void setKeyInfo(const KeyInfo &info);
    // Binding type of a list position (0 at the top); BindNone outside the list.
    static BindKeyType typeAt(int position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initUI();
    void addItem(const QString &title, const QString &description);
    void onTypeClicked(int id);
    void retranslateUi();
    void fitItems();

    KeyInfo keyInfo;
    QButtonGroup *btnGroup = nullptr;
    SignalObject *m_hub = nullptr;
};
