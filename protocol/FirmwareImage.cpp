/*
 * Turns a firmware image into padded sectors with a size and checksum, and computes the answer to
 * the bootloader's unlock input. The checksum takes its length from the rounded size and pulls
 * each sector through the block reader, so the padding counts in it. The unlock answer does not
 * depend on the image. No state is kept between calls.
 */
#include "FirmwareImage.h"

#include "KB2Log.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr uint16_t kKermitPoly = 0x8408;
constexpr uint32_t kTeaDelta = 0x9E3779B9;
constexpr int kTeaRounds = 16;

int writeSizeOf(int imageSize)
{
    // 64-bit, so an image near the int limit cannot wrap to a small size.
    const int64_t rounded = (int64_t(imageSize) + kFwSectorSize - 1) / kFwSectorSize * kFwSectorSize;
    // The cap is the largest multiple of 512 an int holds, so the result stays whole sectors. For
    // example 1000 bytes give (1000 + 511) / 512 = 2 sectors, 1024 bytes; an empty image gives 0.
    return int(std::min<int64_t>(rounded, INT_MAX / kFwSectorSize * kFwSectorSize));
}

void printSizes(int imageSize, int writeSize)
{
    qCDebug(lcKB2Firmware, "[%s--%d] FW Size: %d %dKB Write Size %d %dKB", "get_fw_size", 38, imageSize,
            imageSize / 1024, writeSize, writeSize / 1024);
}

void teaEncrypt(uint32_t &v0, uint32_t &v1, const BlWords &k)
{
    uint32_t sum = 0;
    for (int i = 0; i < kTeaRounds; ++i) {
        sum += kTeaDelta;
        v0 += ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        v1 += ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
    }
}

void teaPass(BlWords &w, const BlWords &k)
{
    // The order matters: each call encrypts a word the previous one has just changed, and the last
    // pair wraps round to w[0].
    teaEncrypt(w[0], w[1], k);
    teaEncrypt(w[1], w[2], k);
    teaEncrypt(w[2], w[3], k);
    teaEncrypt(w[3], w[0], k);
}

} // namespace

int get_fw_size(const QByteArray &image)
{
    const int writeSize = writeSizeOf(image.size());
    printSizes(image.size(), writeSize);
    return writeSize;
}

uint16_t fw_crc16_update(uint16_t crc, const uint8_t *data, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ kKermitPoly) : uint16_t(crc >> 1);
    }
    return crc;
}

uint16_t fw_crc16(const QByteArray &image)
{
    const int writeSize = get_fw_size(image);
    qCDebug(lcKB2Firmware, "[%s--%d] CRC fw_size:%d %dKB", "fw_crc16", 51, writeSize, writeSize / 1024);

    uint16_t crc = 0;
    uint8_t sector[kFwSectorSize];
    for (int offset = 0; offset < writeSize; offset += kFwSectorSize) {
        fw_read_block(image, offset, sector, kFwSectorSize, kFwSectorSize);
        crc = fw_crc16_update(crc, sector, kFwSectorSize);
    }
    return crc;
}

int fw_read_block(const QByteArray &image, int offset, uint8_t *buffer, int bufferLength, int count)
{
    if (bufferLength <= 0)
        return 0;
    // Filling first leaves the padding in place after the copy: for a 1000-byte image, the sector
    // at 512 gets 488 image bytes and 24 of 0xFF.
    std::memset(buffer, 0xFF, size_t(bufferLength));
    count = std::clamp(count, 0, bufferLength);
    if (offset < 0 || offset >= image.size())
        return count;
    const int available = std::min(count, image.size() - offset);
    std::memcpy(buffer, image.constData() + offset, size_t(available));
    return count;
}

void bl_signature(const uint8_t input[16], const BlWords &key, const BlWords &constants, uint8_t step,
                  uint8_t output[16])
{
    BlWords w;
    // Assembled byte by byte, low byte first, so the result does not depend on the host's byte
    // order or the buffer's alignment.
    for (int i = 0; i < 4; ++i) {
        const uint8_t *p = input + 4 * i;
        w[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }

    teaPass(w, key);

    const BlWords &K = key;
    const BlWords &C = constants;
    const BlWords derived = {
        ((K[0] & w[0]) | (~K[0] & C[0])) + step,
        ((K[1] & C[1]) | (w[1] & ~C[1])) + step,
        (K[2] ^ C[2] ^ w[2]) + step,
        ~(w[3] ^ (C[3] & ~K[3])) + step,
    };

    teaPass(w, derived);

    for (int i = 0; i < 4; ++i) {
        uint8_t *p = output + 4 * i;
        p[0] = uint8_t(w[i]);
        p[1] = uint8_t(w[i] >> 8);
        p[2] = uint8_t(w[i] >> 16);
        p[3] = uint8_t(w[i] >> 24);
    }
}
