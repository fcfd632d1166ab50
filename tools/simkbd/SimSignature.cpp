/*
 * Computes a 16-byte answer by mixing the input twice, first under the caller's key and then under
 * a second key derived from the first result, the constants and the step. The checksum and the hex
 * parser stand apart from it and share no state.
 */
#include "SimSignature.h"

#include <cctype>
#include <cstring>

namespace SimSignature {

namespace {

constexpr int kRounds = 16;
constexpr uint32_t kDelta = 0x9E3779B9u;

void encipher(uint32_t &v0, uint32_t &v1, const Words &k)
{
    uint32_t sum = 0;
    for (int i = 0; i < kRounds; ++i) {
        sum += kDelta;
        // v1 is updated from the new v0, so these two lines cannot be swapped.
        v0 += ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        v1 += ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
    }
}

void pass(Words &w, const Words &k)
{
    // The pairs overlap in a ring, each call working on words the one before has changed; their
    // order is part of the result.
    encipher(w[0], w[1], k);
    encipher(w[1], w[2], k);
    encipher(w[2], w[3], k);
    encipher(w[3], w[0], k);
}

} // namespace

Block answer(const Block &input, const Words &key, const Words &c, uint8_t step)
{
    Words w{};
    for (int i = 0; i < 4; ++i) {
        // Bytes are little-endian: 01 02 03 04 becomes 0x04030201.
        w[i] = uint32_t(input[4 * i]) | uint32_t(input[4 * i + 1]) << 8 | uint32_t(input[4 * i + 2]) << 16
               | uint32_t(input[4 * i + 3]) << 24;
    }
    pass(w, key);
    const Words second = {
        ((key[0] & w[0]) | (~key[0] & c[0])) + step,
        ((key[1] & c[1]) | (w[1] & ~c[1])) + step,
        (key[2] ^ c[2] ^ w[2]) + step,
        ~(w[3] ^ (c[3] & ~key[3])) + step,
    };
    pass(w, second);
    Block out{};
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = uint8_t(w[i] >> (8 * b));
    }
    return out;
}

uint16_t crc16(const uint8_t *data, size_t size)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The single byte 0x01 gives 0x1189; no data gives 0.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    return crc;
}

bool parseWords(const char *hex, Words &out)
{
    if (!hex || std::strlen(hex) != 32)
        return false;
    Words w{};
    for (int i = 0; i < 32; ++i) {
        const int c = std::tolower(static_cast<unsigned char>(hex[i]));
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            return false;
        // Eight digits per word, highest first, unlike the byte order in answer().
        w[i / 8] = (w[i / 8] << 4) | uint32_t(v);
    }
    // Written only once every digit has passed, so a failure leaves the caller's words alone.
    out = w;
    return true;
}

} // namespace SimSignature
