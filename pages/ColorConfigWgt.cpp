#include "ColorConfigWgt.h"

#include "GlobalState.h"

ColorConfigWgt::ColorConfigWgt(QWidget *parent, KeyboardAction *worker, ProfileManager *profiles,
                               SignalObject *hub)
    : QWidget(parent)
{
    Q_UNUSED(worker)
    Q_UNUSED(profiles)
    Q_UNUSED(hub)
    // Nothing is lit per key until a lighting record or profile says so.
    setLightingMode(0);
}
