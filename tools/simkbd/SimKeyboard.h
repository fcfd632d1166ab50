#pragma once

#include "SimFrame.h"
#include "SimLayouts.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The keyboard as its application firmware plays it: identity, per-key
// parameters on four layers, bindings, sensitivity, lighting, macros and
// the live matrix readings, answering every application command.
class SimKeyboard
{
public:
    static constexpr int kParams = 22;

    enum Status : uint8_t {
        Ok = 0,
        Unsupported = 1,
        Refused = 2,
        BadArgument = 3,
        CrcMismatch = 4
    };

    struct Identity {
        uint32_t boardId = 0x00012345;
        uint16_t value = 0x0001;
        std::string serial = "SIM0KB2000000001";
        std::string version = "V1.0.0";
        std::string bootVersion = "Boot V1.0";
        std::string thirdText = "SIMKBD";
        std::string name = "Sim KB2 Keyboard";
        uint8_t step = 10;
        uint16_t minUm = 100;
        uint16_t maxUm = 4000;
    };

    SimKeyboard();

    Identity &identity() { return m_identity; }
    const Identity &identity() const { return m_identity; }
    int model() const { return int(m_identity.boardId >> 24); }
    // Sets the top byte of the board id and lays the keys out afresh.
    void setModel(int model);
    void setBoardId(uint32_t boardId);
    void factoryReset();

    // The reply frames to one request, at msSincePlug on the keyboard's clock.
    std::vector<SimFrame> handle(const SimFrame &request, int64_t msSincePlug);
    SimFrame boardInfo(bool bootloader) const;

    // -1 when no key has that device index or the parameter is out of range.
    int keyParam(uint8_t index, int param) const;
    // Named state values for tests (see README); -1 for an unknown name.
    long long value(const std::string &name) const;
    int keyColour(uint8_t index) const;
    // um < 0 drops the held depth of that key; index < 0 drops all of them.
    void holdKeyDepth(int index, int um);
    int keyCount() const;
    const SimLayouts::Matrix &matrix() const { return m_matrix; }

private:
    struct Binding;

    std::vector<int> cellsOf(uint8_t index) const;
    static bool isByteParam(int param);
    void setParam(int cell, int param, uint16_t value);

    SimFrame systemItem(const SimFrame &req);
    SimFrame matrixRead(const SimFrame &req, int64_t ms) const;
    SimFrame lighting(const SimFrame &req);
    SimFrame macro(const SimFrame &req);
    SimFrame keyParams(const SimFrame &req);
    SimFrame binding(const SimFrame &req, const Binding &kind);
    SimFrame sensitivity(const SimFrame &req);
    SimFrame keyColours(const SimFrame &req);
    SimFrame layoutRows(const SimFrame &req) const;

    // Where the keys stand at one moment: found once per matrix read, not
    // once per cell.
    struct Travel {
        int movingCell = -1;
        uint16_t depth = 0;
    };
    Travel travelAt(int64_t ms) const;
    uint16_t depthAt(int cell, const Travel &travel) const;
    uint16_t actuationAt(int cell) const;

    Identity m_identity;
    SimLayouts::Matrix m_matrix{};
    std::array<std::array<uint16_t, kParams>, SimLayouts::kCells> m_params{};
    std::array<std::array<uint8_t, 3>, SimLayouts::kCells> m_colours{};
    std::map<int, std::vector<uint32_t>> m_macros;
    std::map<int, uint16_t> m_heldDepth;

    uint16_t m_ticks = 0, m_gdBi = 0, m_deadPress = 0, m_deadRelease = 0;
    uint16_t m_db1 = 0, m_db2 = 0, m_db3 = 0;
    uint32_t m_background = 0;
    std::array<uint32_t, 8> m_lightColours{};
    uint8_t m_bitmap = 0, m_grayscale = 0, m_rgbMode = 0, m_rgbSpeed = 0, m_rgbSleep = 0, m_rgbColor = 0;
    bool m_macMode = false;
    uint8_t m_pollingIndex = 3;
    bool m_calibrating = false;
    int m_saves = 0;
};
