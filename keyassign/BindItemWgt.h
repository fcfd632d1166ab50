#pragma once

#include "KeyInfo.h"

#include <QList>
#include <QToolButton>

class QLabel;
class QWidget;

// One row of the advanced-key list: the key, the badge of its binding type,
// up to four bound keys and a delete button. A click anywhere on the row is
// a click of the button.
class BindItemWgt : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int kBindKeyLabels = 4;

    explicit BindItemWgt(QWidget *parent = nullptr);

    void initUI();
    void setKeyInfo(const KeyInfo &info);
    void showBindKeys(const QList<int> &keys);

    const KeyInfo &keyInfo() const { return m_keyInfo; }
    QList<int> bindKeys() const { return m_bindKeys; }

signals:
    void sigDeleteItem();

protected:
    // The keyboard's own macro is named in the language of now.
    void changeEvent(QEvent *event) override;

private:
    QLabel *keyLabel = nullptr;
    QWidget *btnWgt = nullptr;
    QLabel *typeLabel = nullptr;
    QList<QLabel *> bindKeyLabels;
    QToolButton *deleteBtn = nullptr;
    KeyInfo m_keyInfo;
    QList<int> m_bindKeys;
};
