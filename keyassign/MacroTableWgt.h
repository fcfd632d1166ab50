#pragma once

#include <QPointer>
#include <QWidget>

class MacroManageWindow;
class QListWidget;
class QToolButton;

// The macro panel of the advanced-key set windows: the macros of its own
// recorder, which "宏管理" opens. Items carry the steps under
// MacroManageWindow::kStepsRole.
class MacroTableWgt : public QWidget
{
    Q_OBJECT

public:
    explicit MacroTableWgt(QWidget *parent = nullptr);
    ~MacroTableWgt() override;

    // Takes the recorder's entries, not editable here.
    void reloadMacroList();

    QPointer<MacroManageWindow> macroManageWindow;
    QToolButton *manageBtn = nullptr;
    QListWidget *macroList = nullptr;

signals:
    void sigMacroWindow();
    void sigMacroGroupInfo(QString text);

private:
    void initUI();
    void onManageClicked();
};
