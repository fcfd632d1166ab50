/*
 * Simulates a keyboard's firmware update over an in-memory flash. An update is a chain of unlocked
 * steps: a first phase proves knowledge of the key and yields a random challenge, and a second
 * phase answers it for one step, which m_unlocked then remembers. Erase, restart and finish use
 * that permission up, while block writes share one. Erasing marks the application invalid, and
 * only a finish with a matching CRC makes it valid again. Nothing restarts here: handle() returns
 * the replies and, in After, what the caller should do next.
 */
#include "SimBootloader.h"

#include "SimKeyboard.h"

#include <algorithm>

namespace {

constexpr uint8_t kUnlock = 0x08;
constexpr uint8_t kErase = 0x09;
constexpr uint8_t kRestart = 0x0A;
constexpr uint8_t kFinish = 0x0B;
constexpr uint8_t kWrite = 0x0C;
constexpr uint8_t kCrc = 0x0E;

constexpr uint8_t kFirstPhase = 2;
// The step numbers have to stay consecutive, since unlock() accepts the range from kEraseStep to
// kWriteStep, and nonzero, since 0 in m_unlocked means locked.
constexpr int kEraseStep = 3;
constexpr int kRestartStep = 4;
constexpr int kFinishStep = 5;
constexpr int kWriteStep = 6;
constexpr uint8_t kEraseDone = 0xFF;
constexpr int kFieldLength = 16;

SimSignature::Block blockAt(const SimFrame &req, size_t index)
{
    SimSignature::Block b{};
    for (int i = 0; i < kFieldLength; ++i)
        b[i] = req.u8(index + i);
    return b;
}

} // namespace

// The flash starts blank while m_appValid starts true, so the simulated application counts as
// present without an image.
SimBootloader::SimBootloader()
    : m_flash(kDefaultCapacity, 0xFF)
    , m_random(std::random_device{}())
{
    SimSignature::parseWords("00112233445566778899AABBCCDDEEFF", m_key);
    SimSignature::parseWords("0123456789ABCDEFFEDCBA9876543210", m_constants);
}

bool SimBootloader::isFirmwareCommand(uint8_t command)
{
    return command == kUnlock || command == kErase || command == kRestart || command == kFinish
           || command == kWrite || command == kCrc;
}

void SimBootloader::relock()
{
    m_unlocked = 0;
    m_challengePending = false;
}

void SimBootloader::setKeys(const SimSignature::Words &key, const SimSignature::Words &constants)
{
    m_key = key;
    m_constants = constants;
}

// Resizing also wipes: the old contents are replaced by 0xFF.
void SimBootloader::setCapacity(size_t bytes) { m_flash.assign(bytes, 0xFF); }

bool SimBootloader::takeUnlock(int step)
{
    const bool ok = m_unlocked == step;
    m_unlocked = 0;
    return ok;
}

// The image has to start at 0 and hold at least one byte. With the default capacity a size of
// 262144 fits and 262145 does not.
bool SimBootloader::sizeFits(const SimFrame &req) const
{
    const uint32_t start = req.u32(0);
    const uint32_t size = req.u32(4);
    return start == 0 && size > 0 && size <= m_flash.size();
}

SimBootloader::Result SimBootloader::handle(const SimFrame &req, const std::string &serial, bool inBootloader)
{
    switch (req.command()) {
    case kUnlock: return unlock(req, serial);
    case kErase: return erase(req);
    case kCrc: return crcQuery(req);
    case kRestart:
        if (!takeUnlock(kRestartStep))
            return {{SimFrame::reply(kRestart, SimKeyboard::Refused)}};
        return {{SimFrame::reply(kRestart, SimKeyboard::Ok)}, After::RestartToBootloader};
    case kWrite:
    case kFinish:
        // The application cannot overwrite itself: writing is the loader's job.
        if (!inBootloader)
            return {{SimFrame::reply(req.command(), SimKeyboard::Unsupported)}};
        return req.command() == kWrite ? writeBlock(req) : finish(req);
    default: return {{SimFrame::reply(req.command(), SimKeyboard::Unsupported)}};
    }
}

// Payload: the step at 0, a length of 16 at 1, the answer at 2 to 17, a second length at 18 and
// the datum at 19 to 34.
SimBootloader::Result SimBootloader::unlock(const SimFrame &req, const std::string &serial)
{
    const uint8_t step = req.u8(0);
    const bool wellFormed = req.u8(1) == kFieldLength && req.u8(2 + kFieldLength) == kFieldLength;
    const SimSignature::Block answer = blockAt(req, 2);
    const SimSignature::Block datum = blockAt(req, 3 + kFieldLength);

    if (step == kFirstPhase) {
        // The serial is cut to the block's length or padded with zeros, so a four-character serial
        // is followed by zeros.
        SimSignature::Block expected{};
        for (size_t i = 0; i < expected.size() && i < serial.size(); ++i)
            expected[i] = uint8_t(serial[i]);
        // Comes before the checks, so even a refused first phase drops an earlier unlock or
        // challenge.
        relock();
        if (!wellFormed || datum != expected
            || answer != SimSignature::answer(datum, m_key, m_constants, step))
            return {{SimFrame::reply(kUnlock, SimKeyboard::Refused, {step})}};
        for (uint8_t &b : m_challenge)
            b = uint8_t(m_random());
        m_challengePending = true;
        std::vector<uint8_t> body{step, kFieldLength};
        body.insert(body.end(), m_challenge.begin(), m_challenge.end());
        return {{SimFrame::reply(kUnlock, SimKeyboard::Ok, body)}};
    }

    // Read before relock() clears it. Each challenge allows one try: a wrong answer or a bad step
    // means starting again from the first phase.
    const bool pending = m_challengePending;
    relock();
    if (step < kEraseStep || step > kWriteStep)
        return {{SimFrame::reply(kUnlock, SimKeyboard::BadArgument, {step})}};
    if (!pending || !wellFormed || datum != m_challenge
        || answer != SimSignature::answer(m_challenge, m_key, m_constants, step))
        return {{SimFrame::reply(kUnlock, SimKeyboard::Refused, {step})}};
    m_unlocked = step;
    return {{SimFrame::reply(kUnlock, SimKeyboard::Ok, {step})}};
}

SimBootloader::Result SimBootloader::erase(const SimFrame &req)
{
    // The unlock is spent before the size is checked, so a refused size costs a new unlock as
    // well.
    if (!takeUnlock(kEraseStep))
        return {{SimFrame::reply(kErase, SimKeyboard::Refused)}};
    if (!sizeFits(req))
        return {{SimFrame::reply(kErase, SimKeyboard::BadArgument)}};
    // Only the first size bytes are blanked; the rest of the flash keeps its contents.
    std::fill_n(m_flash.begin(), req.u32(4), uint8_t(0xFF));
    m_appValid = false;
    Result r;
    // All four progress replies are queued at once, and the last carries 0xFF, not 100.
    for (uint8_t progress : {uint8_t(25), uint8_t(50), uint8_t(75), kEraseDone})
        r.replies.push_back(SimFrame::reply(kErase, SimKeyboard::Ok, {progress}));
    return r;
}

SimBootloader::Result SimBootloader::writeBlock(const SimFrame &req)
{
    const uint32_t offset = req.u32(0);
    const uint16_t length = req.u16(4);
    // Every outcome echoes offset and length, so the sender can match a reply to its block.
    std::vector<uint8_t> echo;
    SimFrame::put32(echo, offset);
    SimFrame::put16(echo, length);
    // Compared without takeUnlock(), so one unlock covers a whole run of blocks.
    if (m_unlocked != kWriteStep)
        return {{SimFrame::reply(kWrite, SimKeyboard::Refused, echo)}};
    // The data follow 6 bytes of offset and length, so a block of 10 needs a payload of 16.
    // Widening to a 64-bit size_t keeps an offset near the 32-bit limit from wrapping round to a
    // small sum.
    if (length == 0 || length > kMaxBlock || req.payload().size() < size_t(6 + length)
        || size_t(offset) + length > m_flash.size())
        return {{SimFrame::reply(kWrite, SimKeyboard::BadArgument, echo)}};
    std::copy_n(req.payload().begin() + 6, length, m_flash.begin() + offset);
    return {{SimFrame::reply(kWrite, SimKeyboard::Ok, echo)}};
}

// Needs no unlock and changes nothing, so it can be asked between the other steps.
SimBootloader::Result SimBootloader::crcQuery(const SimFrame &req) const
{
    if (!sizeFits(req))
        return {{SimFrame::reply(kCrc, SimKeyboard::BadArgument)}};
    std::vector<uint8_t> body;
    SimFrame::put32(body, 0);
    SimFrame::put32(body, req.u32(4));
    SimFrame::put16(body, SimSignature::crc16(m_flash.data(), req.u32(4)));
    return {{SimFrame::reply(kCrc, SimKeyboard::Ok, body)}};
}

SimBootloader::Result SimBootloader::finish(const SimFrame &req)
{
    if (!takeUnlock(kFinishStep))
        return {{SimFrame::reply(kFinish, SimKeyboard::Refused)}};
    if (!sizeFits(req))
        return {{SimFrame::reply(kFinish, SimKeyboard::BadArgument)}};
    const uint32_t size = req.u32(4);
    // Computed over what the flash really holds. On a mismatch m_appValid keeps its value, and the
    // unlock is already spent.
    if (SimSignature::crc16(m_flash.data(), size) != req.u16(8))
        return {{SimFrame::reply(kFinish, SimKeyboard::CrcMismatch)}};
    m_appValid = true;
    m_finishedSize = size;
    return {{SimFrame::reply(kFinish, SimKeyboard::Ok)}, After::RestartToApplication};
}
