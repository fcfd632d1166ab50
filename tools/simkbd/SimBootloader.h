#pragma once

#include "SimFrame.h"
#include "SimSignature.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The firmware path: the keyed two-phase unlock, erase, block writes, CRC
// query, finish and the restarts, over a flash of fixed capacity.
class SimBootloader
{
public:
    enum class After {
        Stay,
        RestartToBootloader,
        RestartToApplication
    };

    struct Result {
        std::vector<SimFrame> replies;
        After after = After::Stay;
    };

    static constexpr size_t kDefaultCapacity = 256 * 1024;
    static constexpr int kMaxBlock = 244;

    SimBootloader();

    static bool isFirmwareCommand(uint8_t command);
    // serial: the keyboard's serial-number text, the datum of the first phase.
    Result handle(const SimFrame &request, const std::string &serial, bool inBootloader);
    // Forgets any unlock and challenge, as a restart or unplug does.
    void relock();

    void setKeys(const SimSignature::Words &key, const SimSignature::Words &constants);
    bool appValid() const { return m_appValid; }
    void setAppValid(bool valid) { m_appValid = valid; }
    size_t capacity() const { return m_flash.size(); }
    void setCapacity(size_t bytes);
    const std::vector<uint8_t> &flash() const { return m_flash; }
    uint32_t finishedSize() const { return m_finishedSize; }
    int unlockedStep() const { return m_unlocked; }

private:
    Result unlock(const SimFrame &req, const std::string &serial);
    Result erase(const SimFrame &req);
    Result writeBlock(const SimFrame &req);
    Result crcQuery(const SimFrame &req) const;
    Result finish(const SimFrame &req);
    // Whether the last unlock was for this step; uses it up either way.
    bool takeUnlock(int step);
    bool sizeFits(const SimFrame &req) const;

    SimSignature::Words m_key;
    SimSignature::Words m_constants;
    std::vector<uint8_t> m_flash;
    bool m_appValid = true;
    int m_unlocked = 0;
    bool m_challengePending = false;
    SimSignature::Block m_challenge{};
    uint32_t m_finishedSize = 0;
    std::mt19937 m_random;
};
