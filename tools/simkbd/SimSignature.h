#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The bootloader's keyed answer routine and the image checksum, written
// independently of the program's own copies so that tests catch a fault in
// either.
namespace SimSignature {

using Block = std::array<uint8_t, 16>;
using Words = std::array<uint32_t, 4>;

Block answer(const Block &input, const Words &key, const Words &constants, uint8_t step);
// CRC-16 with the reflected polynomial 0x8408, initial value 0, no final xor.
uint16_t crc16(const uint8_t *data, size_t size);
// 32 hex digits, word 0 first; false when the text is not exactly that.
bool parseWords(const char *hex, Words &out);

} // namespace SimSignature
