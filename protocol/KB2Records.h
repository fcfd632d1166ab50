#pragma once

#include "BindInfo.h"

#include <QList>
#include <QMap>
#include <QMetaType>

#include <array>
#include <cstdint>

// Value records of the kb2 commands. They travel by value in QVariants and
// queued signals; a default-constructed record is all zero, which is also
// what a QVariant holding another type converts to. Key fields are device
// key indices, 0xFF meaning no key. Multi-entry records keep one array per
// field; entry i is element i of every array.

constexpr int kKB2Rows = 6;
constexpr int kKB2Columns = 21;
constexpr int kKB2Cells = kKB2Rows * kKB2Columns; // cell = row * 21 + column
constexpr uint8_t kKB2NoKey = 0xFF;

template<typename T, int N>
using KB2Array = std::array<T, N>;
using KB2Plane16 = std::array<uint16_t, kKB2Cells>;
using KB2Plane8 = std::array<uint8_t, kKB2Cells>;

// Text slots of the basic-information reply hold at most 16 bytes.
constexpr int kKB2InfoTextSlot = 16;

struct STU_BoardInfo2 {
    uint32_t boardId = 0;  // top byte: model byte
    uint16_t value = 0;    // reply bytes 5-6, carried as reported
    uint8_t mode = 0;      // 0xFF: the keyboard runs only its bootloader
    uint16_t reserved = 0; // 56 after a synchronous probe
    char serial[32] = {};
    char version[32] = {}; // contains "Boot" in the bootloader
    char thirdText[32] = {};

    uint8_t modelByte() const { return uint8_t(boardId >> 24); }
};

// Sensitivity. Only the seven single fields go on the wire; the planes are
// filled by the full sweep.
struct STU_BoardFromDB {
    uint16_t ticks = 0;
    KB2Array<KB2Plane16, 5> planes{}; // 0: unnamed, 1: param 4, 2-4: params 5-7
    uint16_t db1 = 0;
    uint16_t db2 = 0;
    uint16_t db3 = 0;
    uint16_t gdBi = 0;   // global actuation travel
    uint16_t dt_dB = 0;  // press dead zone
    uint16_t dt_RdB = 0; // release dead zone

    static STU_BoardFromDB defaults();
};

// Lighting.
struct STU_BoardFromPRGB {
    enum Bitmap : uint8_t {
        LightingOn = 0x01,
        Direction = 0x02,
        SuperResponse = 0x10
    };

    uint32_t background = 0;
    uint8_t bitmap = 0;
    uint8_t rgb_mode = 0;           // 0 static colour, other values effects
    uint8_t rgb_speed = 0;          // 0-4
    uint8_t grayscale = 0;          // brightness 0-4
    KB2Array<uint32_t, 8> colors{}; // 0xFFRRGGBB
    uint8_t rgb_sleep = 0;          // minutes
    uint8_t rgb_color = 0;          // static colour index 0-7

    static STU_BoardFromPRGB defaults();
};

struct STU_BoardFromKRGB {
    static constexpr int kEntries = 14;
    KB2Array<uint8_t, kEntries> key{};
    KB2Array<uint8_t, kEntries> red{};
    KB2Array<uint8_t, kEntries> green{};
    KB2Array<uint8_t, kEntries> blue{};

    void fillUnused(); // every field 0xFF
};

struct STU_BoardFromKey {
    static constexpr int kEntries = 14;
    KB2Array<uint8_t, kEntries> key{};
    KB2Array<uint8_t, kEntries> param{};
    KB2Array<uint16_t, kEntries> value{};

    void fillUnused();
};

struct STU_BoardFromKeyMATRIX {
    uint8_t item = 0;
};

// Per-key parameters read by the full sweep, one plane per parameter.
// Parameters 5-7 live in STU_BoardFromDB planes 2-4 instead.
struct STU_BoardFromLayout {
    KB2Array<KB2Plane16, 4> keyValue{}; // params 0-3: key value per Fn layer
    KB2Plane16 macroBase{};             // 17: macro number * 256
    KB2Plane8 keyMode{};                // 8: low nibble only
    KB2Array<KB2Plane8, 4> bindKey{};   // 9-12
    KB2Array<KB2Plane8, 4> dksAction{}; // 13-16
    KB2Plane8 holdTime{};               // 19: MT and TGL time, 10 ms units
    KB2Plane8 macroSteps{};             // 18
    KB2Plane16 travel{};                // 4: actuation travel, um
    KB2Plane16 rtPress{};               // 20: rapid-trigger press, um
    KB2Plane16 rtRelease{};             // 21: rapid-trigger release, um

    static bool hasPlane(int param);
    // Value of a parameter at a cell; 0 for a parameter or cell it lacks.
    uint16_t value(int param, int cell) const;
    // Stores the value (its low byte for byte planes); false when there is
    // no such plane or cell.
    bool setValue(int param, int cell, uint16_t value);
};

struct STU_BoardFromTDKS {
    static constexpr int kEntries = 5;
    KB2Array<uint8_t, kEntries> key{};
    KB2Array<KB2Array<uint8_t, kEntries>, 4> bindKey{}; // bindKey[j][i]: key j + 1 of entry i
    KB2Array<KB2Array<uint8_t, kEntries>, 4> action{};
    KB2Array<uint16_t, kEntries> travel{}; // trigger travel, um

    void fillUnused();
};

struct STU_BoardFromDDKS {
    static constexpr int kEntries = 5;
    KB2Array<uint8_t, kEntries> key{};
    KB2Array<KB2Array<uint8_t, kEntries>, 3> bindKey{};
    KB2Array<KB2Array<uint16_t, kEntries>, 3> travel{}; // um

    void fillUnused();
};

struct STU_BoardFromMT {
    static constexpr int kEntries = 14;
    KB2Array<uint8_t, kEntries> key{};
    KB2Array<uint8_t, kEntries> holdKey{};
    KB2Array<uint8_t, kEntries> tapKey{};
    KB2Array<uint8_t, kEntries> time{}; // 10 ms units

    void fillUnused();
};

struct STU_BoardFromTGL {
    static constexpr int kEntries = 19;
    KB2Array<uint8_t, kEntries> key{};
    KB2Array<uint8_t, kEntries> toggleKey{};
    KB2Array<uint8_t, kEntries> time{}; // 10 ms units

    void fillUnused();
};

// END, SOCD and RS share one shape but are distinct record kinds.
struct KB2KeyPairs {
    static constexpr int kEntries = 29;
    KB2Array<uint8_t, kEntries> key{};
    KB2Array<uint8_t, kEntries> pairKey{};

    void fillUnused();
};
struct STU_BoardFromEND : KB2KeyPairs {
};
struct STU_BoardFromSOCD : KB2KeyPairs {
};
struct STU_BoardFromRS : KB2KeyPairs {
};

struct STU_BoardFromMACRO {
    static constexpr int kMaxActions = 14;
    KB2Array<uint32_t, kMaxActions> action{};
    uint8_t count = 0;   // actions in use
    uint16_t offset = 0; // macro number * 256 + index of the first action

    void fillUnused();
};

// Macro action word: key value, delay, press or release.
namespace KB2Macro {
constexpr uint32_t kPress = 0x10000000;
constexpr uint32_t kRelease = 0x80000000;
constexpr uint16_t kNoKeyValue = 0xFFFF;
constexpr int kMaxDelayMs = 0xFFF;
uint32_t actionWord(uint16_t keyValue, int delayMs, bool press);
} // namespace KB2Macro

// DKS action byte <-> the seven "0"/"1" switches of a trigger text.
uint8_t kb2_dks_action_byte(const QString &triggerValue);
QString kb2_dks_trigger_text(uint8_t action);

// The keyboard's travel precision report, in micrometres: the step of the
// travel sliders and the smallest and largest travel the keyboard takes.
struct KB2TravelLimits {
    uint16_t stepUm = 0;
    uint16_t minUm = 0;
    uint16_t maxUm = 0;

    // A report the sliders can count with: a step, a maximum above the minimum.
    bool isValid() const { return stepUm > 0 && maxUm > minUm; }
    // A travel kept within min..max; within the 16-bit field only, while
    // the limits are not valid.
    uint16_t clamp(long long um) const;
    // A rapid-trigger distance: not a travel, so 1..max (1..0xFFFF while the
    // limits are not valid).
    uint16_t clampDistance(long long um) const;
};

// Per-key parameter numbers.
enum KB2KeyParam : int {
    KB2ParamKeyLayer0 = 0,
    KB2ParamTravel = 4,
    KB2ParamTravel1 = 5,
    KB2ParamTravel2 = 6,
    KB2ParamTravel3 = 7,
    KB2ParamKeyMode = 8,
    KB2ParamBindKey1 = 9,
    KB2ParamDksAction1 = 13,
    KB2ParamMacroBase = 17,
    KB2ParamMacroSteps = 18,
    KB2ParamHoldTime = 19,
    KB2ParamRtPress = 20,
    KB2ParamRtRelease = 21,
    KB2ParamCount = 22
};

// Key-mode flags over the binding nibble (binding type + 1).
constexpr uint8_t kKB2KeyModeBindMask = 0x0F;
constexpr uint8_t kKB2KeyModeOwnTravel = 0x10;
constexpr uint8_t kKB2KeyModeRapidTrigger = 0x20;

// One per-key parameter write. Only the low 16 bits of the key id, the low
// byte of the parameter and the low 16 bits of the value are sent.
struct KeyParamCmd {
    int keyId = 0;
    int param = 0;
    int value = 0;
};

// Per-key travel entry, distances in micrometres.
struct KeyTouchEntry {
    enum WorkMode : int {
        GlobalTravel = 0,
        OwnTravel = 1,
        RapidTrigger = 2
    };
    uint16_t keyValue = 0;
    int workMode = GlobalTravel;
    uint16_t travel = 0;
    uint16_t pressDistance = 0;
    uint16_t releaseDistance = 0;
};

// Work mode (KeyTouchEntry::WorkMode) of a key-mode value (parameter 8), by
// its low byte: 0x10-0x1F own travel, 0x20-0x2F rapid trigger, else global
// travel. The full sweep and the echo of a key-mode write read it alike.
int kb2_work_mode_of_key_mode(uint16_t keyMode);

// Key id -> travel entry; Fn layer -> (key id -> assigned key id, -1 when
// the assigned key value has no id). Qt's container support declares the
// map types; kb2RegisterMetaTypes() adds these names.
using MapKB2DockerDB = QMap<int, KeyTouchEntry>;
using MapKB2DockerKey = QMap<int, QMap<int, int>>;
// Key id -> its advanced binding, one map per binding kind.
using MapKB2DockerTDKS = QMap<int, DKSInfo>;
using MapKB2DockerMPT = QMap<int, MPTInfo>;
using MapKB2DockerMT = QMap<int, MTInfo>;
using MapKB2DockerTGL = QMap<int, TGLInfo>;
using MapKB2DockerEND = QMap<int, ENDInfo>;
using MapKB2DockerSOCD = QMap<int, SOCDInfo>;
using MapKB2DockerRS = QMap<int, RSInfo>;
using MapKB2DockerMACRO = QMap<int, MACROInfo>;

Q_DECLARE_METATYPE(STU_BoardInfo2)
Q_DECLARE_METATYPE(STU_BoardFromDB)
Q_DECLARE_METATYPE(STU_BoardFromPRGB)
Q_DECLARE_METATYPE(STU_BoardFromKRGB)
Q_DECLARE_METATYPE(STU_BoardFromKey)
Q_DECLARE_METATYPE(STU_BoardFromKeyMATRIX)
Q_DECLARE_METATYPE(STU_BoardFromLayout)
Q_DECLARE_METATYPE(STU_BoardFromTDKS)
Q_DECLARE_METATYPE(STU_BoardFromDDKS)
Q_DECLARE_METATYPE(STU_BoardFromMT)
Q_DECLARE_METATYPE(STU_BoardFromTGL)
Q_DECLARE_METATYPE(STU_BoardFromEND)
Q_DECLARE_METATYPE(STU_BoardFromSOCD)
Q_DECLARE_METATYPE(STU_BoardFromRS)
Q_DECLARE_METATYPE(STU_BoardFromMACRO)
Q_DECLARE_METATYPE(KeyParamCmd)
Q_DECLARE_METATYPE(KeyTouchEntry)

// Registers every record and published map under its own name, so they can
// cross threads in queued signals. Safe to call more than once.
void kb2RegisterMetaTypes();
