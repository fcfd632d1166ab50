/*
 * Fills the kb2 records with default or unused values, reaches layout planes by parameter number,
 * limits travels, and packs and unpacks macro and DKS values. Layout reads and writes both go
 * through planeOf, so they agree on where a parameter lives. Apart from the one-time meta-type
 * registration, nothing here keeps state outside the records.
 */
#include "KB2Records.h"

#include <QString>

#include <algorithm>
#include <type_traits>

STU_BoardFromDB STU_BoardFromDB::defaults()
{
    STU_BoardFromDB r;
    // Planes 1 to 4 start with the same numbers as gdBi, db1, db2 and db3 below; keep the two sets
    // in step when changing a default.
    constexpr uint16_t planeDefaults[5] = {3, 5, 10, 20, 30};
    for (int i = 0; i < 5; ++i)
        r.planes[i].fill(planeDefaults[i]);
    r.db1 = 10;
    r.db2 = 20;
    r.db3 = 30;
    r.gdBi = 5;
    r.dt_dB = 10;
    r.dt_RdB = 3;
    return r;
}

STU_BoardFromPRGB STU_BoardFromPRGB::defaults()
{
    STU_BoardFromPRGB r;
    // 0x05 is LightingOn plus bit 0x04, which the Bitmap enum does not name; Direction and
    // SuperResponse stay off.
    r.bitmap = 0x05;
    r.rgb_mode = 3;
    r.rgb_speed = 2;
    r.grayscale = 3;
    r.colors = {0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                0xFF0000FF, 0xFF7F007F, 0xFF007F7F, 0xFFFFFFFF};
    return r;
}

namespace {

// Entries not in use: key bytes 0xFF, 16-bit fields 255.
constexpr uint16_t kUnused16 = 0x00FF;

// The type of v is read out of the nested array and takes no part in deduction, so a plain literal
// such as 0xFF converts to the element type.
template<typename Array>
void fillAll(Array &arrays, typename Array::value_type::value_type v)
{
    for (auto &a : arrays)
        a.fill(v);
}

} // namespace

// Overwrites all entries, so it has to run before the used ones are written.
void STU_BoardFromKRGB::fillUnused()
{
    key.fill(kKB2NoKey);
    red.fill(0xFF);
    green.fill(0xFF);
    blue.fill(0xFF);
}

void STU_BoardFromKey::fillUnused()
{
    key.fill(kKB2NoKey);
    param.fill(0xFF);
    // Unused values are 0x00FF, not 0xFFFF: only the low byte is set.
    value.fill(kUnused16);
}

void STU_BoardFromTDKS::fillUnused()
{
    key.fill(kKB2NoKey);
    fillAll(bindKey, kKB2NoKey);
    fillAll(action, 0xFF);
    travel.fill(kUnused16);
}

void STU_BoardFromDDKS::fillUnused()
{
    key.fill(kKB2NoKey);
    fillAll(bindKey, kKB2NoKey);
    fillAll(travel, kUnused16);
}

void STU_BoardFromMT::fillUnused()
{
    key.fill(kKB2NoKey);
    holdKey.fill(kKB2NoKey);
    tapKey.fill(kKB2NoKey);
    time.fill(0xFF);
}

void STU_BoardFromTGL::fillUnused()
{
    key.fill(kKB2NoKey);
    toggleKey.fill(kKB2NoKey);
    time.fill(0xFF);
}

void KB2KeyPairs::fillUnused()
{
    key.fill(kKB2NoKey);
    pairKey.fill(kKB2NoKey);
}

// Leaves count at 0xFF, far above kMaxActions, so count and offset must be set afterwards, before
// count serves as a loop bound.
void STU_BoardFromMACRO::fillUnused()
{
    action.fill(0xFFFFFFFF);
    count = 0xFF;
    offset = 0xFFFF;
}

namespace {

// The plane of a parameter, const or not as the record is.
template<typename Layout>
auto planeOf(Layout &l, int param)
{
    // Called from the const value(), Layout deduces as const and the pointers become read-only;
    // setValue() gets writable ones from the same code.
    constexpr bool isConst = std::is_const_v<Layout>;
    using Wide = std::conditional_t<isConst, const KB2Plane16, KB2Plane16>;
    using Narrow = std::conditional_t<isConst, const KB2Plane8, KB2Plane8>;
    // At most one pointer is set, and it tells the cell width; both null means the parameter has
    // no plane.
    struct Ref {
        Wide *wide = nullptr;
        Narrow *narrow = nullptr;
    };
    if (param >= 0 && param <= 3)
        return Ref{&l.keyValue[param], nullptr};
    if (param >= 9 && param <= 12)
        return Ref{nullptr, &l.bindKey[param - 9]};
    // The index counts from the first parameter of the group: 14 gives dksAction[1].
    if (param >= 13 && param <= 16)
        return Ref{nullptr, &l.dksAction[param - 13]};
    switch (param) {
    case KB2ParamTravel: return Ref{&l.travel, nullptr};
    case KB2ParamKeyMode: return Ref{nullptr, &l.keyMode};
    case KB2ParamMacroBase: return Ref{&l.macroBase, nullptr};
    case KB2ParamMacroSteps: return Ref{nullptr, &l.macroSteps};
    case KB2ParamHoldTime: return Ref{nullptr, &l.holdTime};
    case KB2ParamRtPress: return Ref{&l.rtPress, nullptr};
    case KB2ParamRtRelease: return Ref{&l.rtRelease, nullptr};
    default: return Ref{};
    }
}

bool validCell(int cell) { return cell >= 0 && cell < kKB2Cells; }

} // namespace

// Must accept exactly the parameters planeOf resolves: 0 to 21 without 5, 6 and 7.
bool STU_BoardFromLayout::hasPlane(int param)
{
    return param >= 0 && param < KB2ParamCount && (param < KB2ParamTravel1 || param > KB2ParamTravel3);
}

uint16_t STU_BoardFromLayout::value(int param, int cell) const
{
    const auto ref = planeOf(*this, param);
    if (!validCell(cell))
        return 0;
    if (ref.wide)
        return (*ref.wide)[cell];
    if (ref.narrow)
        return (*ref.narrow)[cell];
    return 0;
}

bool STU_BoardFromLayout::setValue(int param, int cell, uint16_t v)
{
    // Byte planes keep only the low byte, so 300 is stored as 44 and the call still returns true.
    const auto ref = planeOf(*this, param);
    if (!validCell(cell) || !(ref.wide || ref.narrow))
        return false;
    if (ref.wide)
        (*ref.wide)[cell] = v;
    else
        (*ref.narrow)[cell] = uint8_t(v);
    return true;
}

uint16_t KB2TravelLimits::clamp(long long um) const
{
    // std::clamp needs its lower bound not above the upper one; isValid() guarantees that for
    // minUm and maxUm, so invalid limits must not reach the second clamp.
    if (!isValid())
        return uint16_t(std::clamp<long long>(um, 0, 0xFFFF));
    return uint16_t(std::clamp<long long>(um, minUm, maxUm));
}

uint16_t KB2TravelLimits::clampDistance(long long um) const
{
    constexpr long long kMinDistanceUm = 1;
    // Valid limits have maxUm above an unsigned minUm, hence at least 1, so the bounds cannot
    // cross. A distance of 0 becomes 1.
    return uint16_t(std::clamp<long long>(um, kMinDistanceUm, isValid() ? maxUm : 0xFFFF));
}

// The key value fills bits 0-15, the delay bits 16-27 and the press or release flag the top
// nibble. Key value 0x0004 pressed with 5000 ms gives 0x1FFF0004; a negative delay counts as 0.
uint32_t KB2Macro::actionWord(uint16_t keyValue, int delayMs, bool press)
{
    // A delay beyond the 12-bit field is clamped: masking would turn
    // 5000 ms into 904 ms.
    const uint32_t delay = uint32_t(std::clamp(delayMs, 0, kMaxDelayMs));
    return (delay << 16) | keyValue | (press ? kPress : kRelease);
}

namespace {
// Bits of the seven switches; switch 3 sets two bits.
constexpr uint8_t kDksSwitchBits[7] = {0x01, 0x02, 0x04, 0x18, 0x20, 0x40, 0x80};
} // namespace

// Text beyond seven characters is ignored and missing characters leave their switches off.
// "1001000" gives 0x01 | 0x18 = 0x19.
uint8_t kb2_dks_action_byte(const QString &triggerValue)
{
    uint8_t action = 0;
    const int n = std::min(7, int(triggerValue.size()));
    for (int i = 0; i < n; ++i) {
        // A switch is on when its digit reads non-zero, not only for "1".
        const QChar c = triggerValue.at(i);
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            action |= kDksSwitchBits[i];
    }
    return action;
}

QString kb2_dks_trigger_text(uint8_t action)
{
    QString text;
    // Switch 3 reads as on only when both its bits are set, so 0x08 alone gives "0000000" and does
    // not survive a round trip.
    for (uint8_t bits : kDksSwitchBits)
        text += QLatin1Char((action & bits) == bits ? '1' : '0');
    return text;
}

void kb2RegisterMetaTypes()
{
    // The static initialiser runs once, even when several threads arrive together; later calls
    // skip the lambda. A new record or map type needs its line here.
    static const bool registered = [] {
        qRegisterMetaType<STU_BoardInfo2>("STU_BoardInfo2");
        qRegisterMetaType<STU_BoardFromDB>("STU_BoardFromDB");
        qRegisterMetaType<STU_BoardFromPRGB>("STU_BoardFromPRGB");
        qRegisterMetaType<STU_BoardFromKRGB>("STU_BoardFromKRGB");
        qRegisterMetaType<STU_BoardFromKey>("STU_BoardFromKey");
        qRegisterMetaType<STU_BoardFromKeyMATRIX>("STU_BoardFromKeyMATRIX");
        qRegisterMetaType<STU_BoardFromLayout>("STU_BoardFromLayout");
        qRegisterMetaType<STU_BoardFromTDKS>("STU_BoardFromTDKS");
        qRegisterMetaType<STU_BoardFromDDKS>("STU_BoardFromDDKS");
        qRegisterMetaType<STU_BoardFromMT>("STU_BoardFromMT");
        qRegisterMetaType<STU_BoardFromTGL>("STU_BoardFromTGL");
        qRegisterMetaType<STU_BoardFromEND>("STU_BoardFromEND");
        qRegisterMetaType<STU_BoardFromSOCD>("STU_BoardFromSOCD");
        qRegisterMetaType<STU_BoardFromRS>("STU_BoardFromRS");
        qRegisterMetaType<STU_BoardFromMACRO>("STU_BoardFromMACRO");
        qRegisterMetaType<KeyParamCmd>("KeyParamCmd");
        qRegisterMetaType<KeyTouchEntry>("KeyTouchEntry");
        qRegisterMetaType<MapKB2DockerDB>("MapKB2DockerDB");
        qRegisterMetaType<MapKB2DockerKey>("MapKB2DockerKey");
        qRegisterMetaType<MapKB2DockerTDKS>("MapKB2DockerTDKS");
        qRegisterMetaType<MapKB2DockerMPT>("MapKB2DockerMPT");
        qRegisterMetaType<MapKB2DockerMT>("MapKB2DockerMT");
        qRegisterMetaType<MapKB2DockerTGL>("MapKB2DockerTGL");
        qRegisterMetaType<MapKB2DockerEND>("MapKB2DockerEND");
        qRegisterMetaType<MapKB2DockerSOCD>("MapKB2DockerSOCD");
        qRegisterMetaType<MapKB2DockerRS>("MapKB2DockerRS");
        qRegisterMetaType<MapKB2DockerMACRO>("MapKB2DockerMACRO");
        return true;
    }();
    Q_UNUSED(registered)
}

int kb2_work_mode_of_key_mode(uint16_t keyMode)
{
    // The whole upper nibble is compared, not single bits: 0x25 is rapid trigger whatever its
    // binding nibble, while 0x30, with both flags set, falls to global travel.
    switch (keyMode & 0xF0) {
    case kKB2KeyModeOwnTravel: return KeyTouchEntry::OwnTravel;
    case kKB2KeyModeRapidTrigger: return KeyTouchEntry::RapidTrigger;
    default: return KeyTouchEntry::GlobalTravel;
    }
}
