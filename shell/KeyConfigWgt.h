#pragma once

#include "KeyConfigPages.h"

#include <QWidget>

#include <memory>

class AdvancedKeySetPageWgt;
class ColorConfigWgt;
class CustomKeySetPageWgt;
class KeyboardAction;
class PerformancePageWgt;
class ProfileManager;
class SignalObject;
class QButtonGroup;
class QStackedWidget;

// The page container below the keyboard area: the lighting, performance,
// custom-key and advanced-key pages in one stack. A page change (the hub's
// sigChangePage) brings the keyboard view and the pages into the new page's
// state with one fixed sequence of hub signals and global values.
class KeyConfigWgt : public QWidget
{
    Q_OBJECT

public:
    // Null arguments mean the instances; the pages get the same ones.
    explicit KeyConfigWgt(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                          ProfileManager *profiles = nullptr, SignalObject *hub = nullptr);
    ~KeyConfigWgt() override;

    // Factory reset, in this order: the custom-key page sends its default
    // table, then every advanced-key binding is cleared.
    void resetCustomKeyPage();
    void clearAdvancedKeys();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void addPage(QWidget *page, const char *tabText);
    void switchPage(int page);
    // The custom-key page, built on first use.
    CustomKeySetPageWgt *customKeyPage();
    void retranslateUi();

    SignalObject *m_hub;
    // Built as the pages' tab bar but never shown: the main window's page
    // menu is what the user sees.
    std::unique_ptr<QWidget> m_tabRow;
    QButtonGroup *m_buttonGroup = nullptr;
    QStackedWidget *m_stackedWgt = nullptr;
    ColorConfigWgt *m_colorPage = nullptr;
    PerformancePageWgt *m_performancePage = nullptr;
    CustomKeySetPageWgt *m_customKeyPage = nullptr;
    AdvancedKeySetPageWgt *m_advancedKeyPage = nullptr;
};
