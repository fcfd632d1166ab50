#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One kb2 frame as the keyboard sees it: magic, length, command, checksum
// and up to 252 payload bytes. Reads past the payload give 0.
class SimFrame
{
public:
    static constexpr uint8_t kMagic = 0x5C;
    static constexpr int kMaxPayload = 252;

    SimFrame() = default;
    SimFrame(uint8_t command, std::vector<uint8_t> payload);

    // Checksum over bytes 0-2 and the last payload byte of a frame.
    static uint8_t checksum(const uint8_t *frame);
    // Parses raw bytes (at least n + 4 of them); false when the magic, the
    // length or the checksum is wrong.
    static bool parse(const uint8_t *data, size_t size, SimFrame &out);

    // A reply: the request's command with bit 7 set, the status, then body.
    static SimFrame reply(uint8_t requestCommand, uint8_t status, std::vector<uint8_t> body = {});

    uint8_t command() const { return m_command; }
    const std::vector<uint8_t> &payload() const { return m_payload; }
    std::vector<uint8_t> encode() const;

    uint8_t u8(size_t index) const;
    uint16_t u16(size_t index) const;
    uint32_t u32(size_t index) const;

    // Little-endian appenders for building payloads.
    static void put16(std::vector<uint8_t> &out, uint16_t value);
    static void put32(std::vector<uint8_t> &out, uint32_t value);

private:
    uint8_t m_command = 0;
    std::vector<uint8_t> m_payload;
};
