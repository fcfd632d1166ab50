/*
 * Builds and validates kb2 frames in place, with no state beyond the frame passed in. Sending runs
 * from begin() through the push functions, and the checksum for byte 3 must be computed after the
 * last push, since it depends on the length and the last payload byte. Receiving runs through one
 * of the two decoders, which test the header before using its length, and then the getters.
 */
#include "KB2Frame.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kChecksumSeed = 0x35;

uint8_t checksumOf(const uint8_t *frame)
{
    const uint8_t n = frame[1];
    // The payload starts at byte 4, so its last byte is at 3 + n: byte 4 for n = 1, byte 255 for n
    // = 252. For n = 0 that would be the checksum byte itself, hence the 0.
    const uint8_t last = (n >= 1 && n <= KB2Frame::kMaxPayload) ? frame[3 + n] : 0;
    return static_cast<uint8_t>(frame[0] + frame[1] + frame[2] + kChecksumSeed + last);
}

// Appends raw bytes when they fit; the caller has checked nothing.
int append(KB2Frame &frame, const uint8_t *bytes, int count)
{
    const int n = frame.payloadLength();
    if (n + count > KB2Frame::kMaxPayload)
        return -1;
    std::memcpy(frame.payload() + n, bytes, static_cast<size_t>(count));
    frame.bytes[1] = static_cast<uint8_t>(n + count);
    return count;
}

// Bounds a read by the 252-byte payload area, not by the frame's own n, so a getter past n returns
// whatever the buffer holds there.
bool fits(int index, int width) { return index >= 0 && index + width <= KB2Frame::kMaxPayload; }

} // namespace

void KB2Frame::begin(uint8_t command, uint8_t filler)
{
    bytes.fill(filler);
    bytes[0] = kMagic;
    bytes[1] = 0;
    bytes[2] = command;
}

int KB2Frame::length() const { return std::min<int>(payloadLength() + kHeaderSize, kSize); }

uint8_t kb2_checksum(const KB2Frame &frame) { return checksumOf(frame.data()); }

int _kb2_Decode(const uint8_t *buffer, uint16_t received)
{
    if (received < KB2Frame::kHeaderSize)
        return -1;
    if (buffer[0] != KB2Frame::kMagic)
        return -2;
    const int n = buffer[1];
    if (n > KB2Frame::kMaxPayload)
        return -3;
    if (received < n + KB2Frame::kHeaderSize)
        return -4;
    // Must follow the length tests, because checksumOf() reads byte 3 + n.
    if (checksumOf(buffer) != buffer[3])
        return -5;
    return n + KB2Frame::kHeaderSize;
}

int kb2_decode_copy(KB2Frame &dst, const uint8_t *buffer, uint16_t received)
{
    if (received < KB2Frame::kHeaderSize)
        return -1;
    if (buffer[0] != KB2Frame::kMagic)
        return -2;
    const int n = buffer[1];
    if (n > KB2Frame::kMaxPayload - 1)
        return -3;
    // Needs at least one byte after the frame: n = 10 makes 14 bytes, so 15 must have been
    // received.
    if (n + KB2Frame::kHeaderSize >= received)
        return -4;
    if (checksumOf(buffer) != buffer[3])
        return -5;
    const int length = n + KB2Frame::kHeaderSize;
    std::memcpy(dst.data(), buffer, static_cast<size_t>(length));
    return length;
}

int kb2_push_u8(KB2Frame &frame, uint8_t value) { return append(frame, &value, 1); }

int kb2_push_u16(KB2Frame &frame, uint16_t value)
{
    const uint8_t le[2] = {uint8_t(value), uint8_t(value >> 8)};
    return append(frame, le, 2);
}

int kb2_push_u32(KB2Frame &frame, uint32_t value)
{
    const uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return append(frame, le, 4);
}

int kb2_push_bytes(KB2Frame &frame, const uint8_t *bytes, uint8_t count)
{
    // Tests the length byte and the data together, so neither append below can fail and leave half
    // a field.
    if (frame.payloadLength() + count + 1 > KB2Frame::kMaxPayload)
        return -1;
    kb2_push_u8(frame, count);
    append(frame, bytes, count);
    return count + 1;
}

uint8_t kb2_get_u8(const KB2Frame &frame, int index) { return fits(index, 1) ? frame.payload()[index] : 0; }

uint16_t kb2_get_u16(const KB2Frame &frame, int index)
{
    if (!fits(index, 2))
        return 0;
    const uint8_t *p = frame.payload() + index;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t kb2_get_u32(const KB2Frame &frame, int index)
{
    if (!fits(index, 4))
        return 0;
    const uint8_t *p = frame.payload() + index;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int kb2_get_bytes(const KB2Frame &frame, int index, uint8_t *dst, uint16_t capacity)
{
    if (!fits(index, 1))
        return -1;
    const int available = frame.payload()[index];
    if (index + 1 + available > KB2Frame::kMaxPayload)
        return -1;
    // A longer field is cut without an error, so the next field starts after the stored length,
    // not after the count returned.
    const int count = std::min<int>(available, capacity);
    std::memcpy(dst, frame.payload() + index + 1, static_cast<size_t>(count));
    return count;
}
