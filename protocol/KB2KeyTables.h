#pragma once

#include "KB2Records.h"

#include <QMap>

#include <array>
#include <cstdint>

// Device key index (the one-byte key of kb2 entries) -> 16-bit key value.
extern const std::array<uint16_t, 256> kb2KeyCodeTable;

// Default 6 x 21 key-value matrix of each keyboard model, in the order
// 104 keys (model bytes 0, 7 and any without a block of their own), then
// model bytes 1, 2, 3, 4, 5, 6, 8, 9. 0 marks an empty cell.
extern const std::array<KB2Plane16, 9> kb2LayoutTable;

// The block of kb2LayoutTable that a model byte (top byte of the board id)
// selects.
const KB2Plane16 &kb2_layout_block(uint8_t model);

// KeyType -> key value the keyboard knows it by. KeyTypes without a key
// value (Fn, the unassigned numbers) have no entry.
const QMap<int, uint16_t> &kb2DefaultKeyValueMap();

// First device index whose key value equals `keyValue`; 0xFF (no key on the
// wire) when none does.
uint8_t kb2_code_to_index(uint16_t keyValue);

// Next non-zero cell of the model's default matrix after `position` (start
// at -1): returns its key value and moves `position` to it; returns 0 and
// sets `position` to 126 when the walk is over.
uint16_t kb2_next_layout_key(int &position, uint8_t model);

// Keeps a per-key parameter counter within 0..22 (22: all read); only the
// counter's low byte counts.
uint8_t kb2_clamp_param(int counter);
