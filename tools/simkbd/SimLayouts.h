#pragma once

#include <array>
#include <cstdint>

// The physical key matrices of the keyboard models the simulator can play.
// A cell holds a device key index (0 = no key), as the keyboard reports its
// layout rows.
class SimLayouts
{
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 21;
    static constexpr int kCells = kRows * kColumns;

    using Matrix = std::array<uint8_t, kCells>;

    // Model id = top byte of the board id. Ids without a layout play model 0.
    static bool hasLayout(int model);
    static Matrix matrix(int model);

    // Device key index -> 16-bit key value.
    static uint16_t keyValue(uint8_t index);
    // First device index whose key value equals value; 0xFF when none.
    static uint8_t indexOfValue(uint16_t value);
};
