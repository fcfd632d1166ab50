#pragma once

#include <array>
#include <cstdint>

// One kb2 frame in its 256-byte buffer: magic, payload length n, command,
// checksum, n payload bytes, then filler up to byte 255. The filler goes on
// the wire too, since reports always carry whole 64-byte chunks.
struct KB2Frame {
    static constexpr int kSize = 256;
    static constexpr int kHeaderSize = 4;
    static constexpr int kMaxPayload = 252;
    static constexpr uint8_t kMagic = 0x5C;

    std::array<uint8_t, kSize> bytes{};

    // Fills the whole buffer and writes a header with an empty payload.
    void begin(uint8_t command, uint8_t filler);

    uint8_t *data() { return bytes.data(); }
    const uint8_t *data() const { return bytes.data(); }
    uint8_t command() const { return bytes[2]; }
    uint8_t payloadLength() const { return bytes[1]; }
    // n + 4, capped at the buffer so a damaged length cannot reach past it.
    int length() const;
    uint8_t *payload() { return bytes.data() + kHeaderSize; }
    const uint8_t *payload() const { return bytes.data() + kHeaderSize; }
    // Payload byte 0 of a reply: 0 means success.
    uint8_t status() const { return bytes[kHeaderSize]; }
};

// Sum of bytes 0-2, 0x35 and the last payload byte (0 for an empty payload).
uint8_t kb2_checksum(const KB2Frame &frame);

// Validates a received frame (the queue, sweeps, streams and probe).
// Returns n + 4, or -1 short, -2 magic, -3 length, -4 truncated,
// -5 checksum. `buffer` must hold min(received, 256) readable bytes.
int _kb2_Decode(const uint8_t *buffer, uint16_t received);

// Firmware-path validation: stricter by one byte on n and on the count
// received; on success copies the n + 4 frame bytes into `dst`.
int kb2_decode_copy(KB2Frame &dst, const uint8_t *buffer, uint16_t received);

// Appenders: each writes at payload index n and raises n; -1 (nothing
// written) when the field would pass 252 payload bytes.
int kb2_push_u8(KB2Frame &frame, uint8_t value);
int kb2_push_u16(KB2Frame &frame, uint16_t value);
int kb2_push_u32(KB2Frame &frame, uint32_t value);
// A length byte, then the bytes; returns count + 1.
int kb2_push_bytes(KB2Frame &frame, const uint8_t *bytes, uint8_t count);

// Readers of little-endian payload fields; 0 past the payload area.
uint8_t kb2_get_u8(const KB2Frame &frame, int index);
uint16_t kb2_get_u16(const KB2Frame &frame, int index);
uint32_t kb2_get_u32(const KB2Frame &frame, int index);
// Copies a length-prefixed field at `index`, at most `capacity` bytes;
// returns the count copied, -1 when the field runs past the payload area.
int kb2_get_bytes(const KB2Frame &frame, int index, uint8_t *dst, uint16_t capacity);
