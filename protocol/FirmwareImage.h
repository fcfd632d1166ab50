#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

// Routines over a firmware image. The image is written in whole 512-byte
// sectors; bytes past its end read as 0xFF (erased flash).

constexpr int kFwSectorSize = 512;

// Image size rounded up to whole sectors.
int get_fw_size(const QByteArray &image);

// CRC-16/KERMIT (reflected 0x1021, initial 0, no final XOR), continued
// from `crc`.
uint16_t fw_crc16_update(uint16_t crc, const uint8_t *data, size_t length);

// CRC of the padded image over its write size.
uint16_t fw_crc16(const QByteArray &image);

// Fills `bufferLength` bytes with 0xFF, then copies `count` bytes of the
// padded image from `offset`. A count beyond the buffer is cut to it.
// Returns the count copied.
int fw_read_block(const QByteArray &image, int offset, uint8_t *buffer, int bufferLength, int count);

// Bootloader unlock: four 32-bit words, word 0 first.
using BlWords = std::array<uint32_t, 4>;

// Factory values of the unlock key and constant block.
constexpr BlWords kBlDefaultKey = {0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF};
constexpr BlWords kBlDefaultConst = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

// Answer to a 16-byte unlock input for the given step: two passes of
// 16-round TEA over the overlapping word pairs, the second with a key
// derived from the first pass, the constants and the step.
void bl_signature(const uint8_t input[16], const BlWords &key, const BlWords &constants, uint8_t step,
                  uint8_t output[16]);
