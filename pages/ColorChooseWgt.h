#pragma once

#include "KeyColorPresetFile.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QWidget>

class ColorWheel;
class KB2ActionData;
class KeyboardAction;
class SignalObject;
class QButtonGroup;
class QLineEdit;
class QToolButton;

// The custom sub-page of the lighting page: picks the colour that a click on
// a key paints (colour wheel, R G B H S V edits, swatches) and keeps the six
// per-key colour presets in the presets file.
class ColorChooseWgt : public QWidget
{
    Q_OBJECT

public:
    // Null arguments mean the instances; `device` defaults to the worker.
    explicit ColorChooseWgt(QWidget *parent = nullptr, KeyboardAction *worker = nullptr,
                            SignalObject *hub = nullptr, KB2ActionData *device = nullptr);

public slots:
    void onRgbSpinBoxChanged();
    void onHsvSpinBoxChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    using Colors = KeyColorPresetFile::Colors;

    void initUI();
    QWidget *createEditsPanel();
    QWidget *createSwatchPanel();
    QLayout *createPresetRow();
    void initConnect(KeyboardAction *worker);
    void retranslateUi();

    void loadPresets();
    Colors readPreset(const QString &key) const;
    void writePreset(int index);
    void resetPresets(bool all);
    void showPresetOnKeys(const Colors &preset);
    void showInEdits(const QColor &color);

    void onWheelColorChanged(const QColor &color);
    void onSwatchClicked(int id);
    void onPresetClicked(int id);
    void onResetCurrentClicked();
    void onResetAllClicked();
    void onKeyColorStored(int keyId, const QColor &color);
    void onDeviceKeyColors(const QMap<int, QColor> &colors);

    SignalObject *m_hub;
    KB2ActionData *m_device;

    QList<QColor> m_swatches;
    QButtonGroup *m_swatchGroup = nullptr;
    QButtonGroup *m_presetGroup = nullptr;
    QWidget *m_swatchPanel = nullptr;
    ColorWheel *m_wheel = nullptr;
    QWidget *m_editsPanel = nullptr;
    QLineEdit *m_redEdit = nullptr;
    QLineEdit *m_greenEdit = nullptr;
    QLineEdit *m_blueEdit = nullptr;
    QLineEdit *m_hueEdit = nullptr;
    QLineEdit *m_saturationEdit = nullptr;
    QLineEdit *m_valueEdit = nullptr;
    QList<Colors> m_presets;
    QToolButton *m_resetCurrentBtn = nullptr;
    QToolButton *m_resetAllBtn = nullptr;
    int m_currentPreset = 0;
    QColor m_shownColor; // last colour the wheel reported
};
