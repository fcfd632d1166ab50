#include "CustomKeySetPageWgt.h"

#include "SignalObject.h"

#include <QHBoxLayout>
#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcCustomPage, "tandry.keyassign")

// Fn layer 1 by default: function keys carry media keys, the arrows
// lighting controls, and so on.
constexpr std::pair<int, int> kDefaultLayer1[] = {
    {0, 140}, {1, 122},  {2, 119},  {3, 118},  {4, 117},  {5, 114},  {6, 113},  {7, 115}, {8, 116},
    {9, 123}, {10, 127}, {11, 125}, {12, 124}, {31, 48},  {32, 142}, {46, 143}, {47, 30}, {71, 13},
    {72, 14}, {73, 15},  {75, 144}, {77, 149}, {84, 147}, {85, 145}, {86, 146}};

} // namespace

CustomKeySetPageWgt::CustomKeySetPageWgt(QWidget *parent, SignalObject *hub)
    : QWidget(parent)
    , m_hub(hub ? hub : SignalObject::instance())
{
    initPresetMaps();

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
}

QMap<KeyType, KeyType> CustomKeySetPageWgt::defaultPresetMap()
{
    QMap<KeyType, KeyType> map;
    for (const auto &pair : kDefaultLayer1)
        map.insert(KeyType(pair.first), KeyType(pair.second));
    return map;
}

void CustomKeySetPageWgt::initPresetMaps() { defaultMap = defaultPresetMap(); }

void CustomKeySetPageWgt::onBtnTypeClicked(int btnId)
{
    if (btnId != 0) {
        // Only the default table is known; sending an empty table would
        // reset the layer instead of applying a layout.
        qCWarning(lcCustomPage) << "preset table" << btnId << "has no contents; nothing sent";
        return;
    }
    emit m_hub->sigResetCustomKeyType(btnId, defaultMap);
}
