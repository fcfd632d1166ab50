#include "CustomKeySetPageWgt.h"

#include "KeyAssignLog.h"
#include "KeyChooseWgt.h"
#include "SignalObject.h"

#include <QHBoxLayout>

#include <utility>

namespace {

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
    initUI();
}

void CustomKeySetPageWgt::initUI()
{
    keyChooseWgt = new KeyChooseWgt;
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(keyChooseWgt, 0, Qt::AlignCenter);

    // The view gives the pick to the key the user clicked last; without such
    // a key it does nothing, so the page forwards every pick as it is.
    connect(keyChooseWgt, &KeyChooseWgt::sigKeyClicked, m_hub, &SignalObject::sigModifyKeyType);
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
    if (btnId < 0 || btnId >= kPresetCount) {
        qCWarning(lcKeyAssign) << "no preset table" << btnId << "; nothing sent";
        return;
    }
    if (btnId != 0) {
        // Only the default table is known; sending an empty table would
        // reset the layer instead of applying a layout.
        qCWarning(lcKeyAssign) << "preset table" << btnId << "has no contents; nothing sent";
        return;
    }
    emit m_hub->sigResetCustomKeyType(btnId, defaultMap);
}
