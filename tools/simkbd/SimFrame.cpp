/*
 * Builds, checks and serialises frames made of a four-byte header and a payload. parse() and
 * encode() share checksum(), so an encoded frame parses back to the same command and payload.
 */
#include "SimFrame.h"

#include <algorithm>

SimFrame::SimFrame(uint8_t command, std::vector<uint8_t> payload)
    : m_command(command)
    , m_payload(std::move(payload))
{
    if (m_payload.size() > size_t(kMaxPayload))
        m_payload.resize(kMaxPayload);
}

uint8_t SimFrame::checksum(const uint8_t *frame)
{
    const uint8_t n = frame[1];
    // The last payload byte sits at 4 + n - 1, so n = 2 reads frame[5]; the caller must supply
    // that many bytes.
    const uint8_t last = n > 0 ? frame[3 + n] : 0;
    return uint8_t(frame[0] + frame[1] + frame[2] + 0x35 + last);
}

SimFrame SimFrame::reply(uint8_t requestCommand, uint8_t status, std::vector<uint8_t> body)
{
    body.insert(body.begin(), status);
    return SimFrame(uint8_t(requestCommand | 0x80), std::move(body));
}

bool SimFrame::parse(const uint8_t *data, size_t size, SimFrame &out)
{
    if (size < 4 || data[0] != kMagic || data[1] > kMaxPayload)
        return false;
    const size_t n = data[1];
    // The size test comes first because checksum() reads as far as data[n + 3]. Bytes after n + 4
    // are ignored, so padded input still parses.
    if (size < n + 4 || checksum(data) != data[3])
        return false;
    out = SimFrame(data[2], std::vector<uint8_t>(data + 4, data + 4 + n));
    return true;
}

std::vector<uint8_t> SimFrame::encode() const
{
    std::vector<uint8_t> f;
    f.reserve(m_payload.size() + 4);
    f.push_back(kMagic);
    f.push_back(uint8_t(m_payload.size()));
    f.push_back(m_command);
    // Holds the checksum's place so that the payload starts at offset 4; checksum() needs the
    // payload laid out and does not read this byte.
    f.push_back(0);
    f.insert(f.end(), m_payload.begin(), m_payload.end());
    f[3] = checksum(f.data());
    return f;
}

uint8_t SimFrame::u8(size_t index) const { return index < m_payload.size() ? m_payload[index] : 0; }

uint16_t SimFrame::u16(size_t index) const { return uint16_t(u8(index) | (u8(index + 1) << 8)); }

uint32_t SimFrame::u32(size_t index) const { return uint32_t(u16(index)) | (uint32_t(u16(index + 2)) << 16); }

void SimFrame::put16(std::vector<uint8_t> &out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void SimFrame::put32(std::vector<uint8_t> &out, uint32_t value)
{
    put16(out, uint16_t(value));
    put16(out, uint16_t(value >> 16));
}
