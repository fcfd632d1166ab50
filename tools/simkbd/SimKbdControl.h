/*
 * Forwards test calls to the simulator's C functions through static methods that keep no state
 * here. A method passes a symbol name and the function type taken from its declaration to call()
 * or callOr(), which go through resolve(); log() uses resolve() directly because it needs the same
 * function twice. The declarations appear only inside decltype, so the program gets no link-time
 * reference to the simulator. Since state lives behind the C functions, a setting made by one test
 * stays in place for later calls in the same process.
 */
#pragma once

// Drives the simulated keyboard from a test program. The functions are looked
// up in the process (dlsym), so the program links the ordinary hidapi and the
// simulator answers only when it was loaded in its place (LD_LIBRARY_PATH).
// Without it every call does nothing and available() is false.

#include "simkbd.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class SimKbdControl
{
public:
    enum Fault {
        NoReply = SIMKBD_FAULT_NO_REPLY,
        BadChecksum = SIMKBD_FAULT_BAD_CHECKSUM,
        Status = SIMKBD_FAULT_STATUS,
        WrongCommand = SIMKBD_FAULT_WRONG_COMMAND,
        ExtraReports = SIMKBD_FAULT_EXTRA_REPORTS,
        Delay = SIMKBD_FAULT_DELAY,
        Unplug = SIMKBD_FAULT_UNPLUG,
        Patch = SIMKBD_FAULT_PATCH,
        Replug = SIMKBD_FAULT_REPLUG,
        Hold = SIMKBD_FAULT_HOLD,
    };
    static constexpr int AnyCommand = -1;

    // One symbol stands for the whole simulator here; the other methods still look up their own
    // symbol and fall back separately.
    static bool available() { return resolve<decltype(&simkbd_reset)>("simkbd_reset") != nullptr; }

    static void reset() { call<decltype(&simkbd_reset)>("simkbd_reset"); }
    static void setModel(int model) { call<decltype(&simkbd_set_model)>("simkbd_set_model", model); }
    static void setBoardId(uint32_t id) { call<decltype(&simkbd_set_board_id)>("simkbd_set_board_id", id); }
    // The -1 fallback means that no simulator is loaded. Both strings travel as C strings, so text
    // after an embedded NUL is not seen.
    static int setText(const std::string &which, const std::string &text)
    {
        return callOr<decltype(&simkbd_set_text)>(-1, "simkbd_set_text", which.c_str(), text.c_str());
    }
    static void setPrecision(int stepUm, int minUm, int maxUm)
    {
        call<decltype(&simkbd_set_precision)>("simkbd_set_precision", stepUm, minUm, maxUm);
    }
    static int setInterfaces(int count, int kb2Index)
    {
        return callOr<decltype(&simkbd_set_interfaces)>(-1, "simkbd_set_interfaces", count, kb2Index);
    }
    static void setBootloader(bool on)
    {
        call<decltype(&simkbd_set_bootloader)>("simkbd_set_bootloader", on ? 1 : 0);
    }
    static void setBootDelay(int ms) { call<decltype(&simkbd_set_boot_delay)>("simkbd_set_boot_delay", ms); }
    static void setLatency(int ms) { call<decltype(&simkbd_set_latency)>("simkbd_set_latency", ms); }
    static int setBootloaderKeys(const std::string &keyHex, const std::string &constantsHex)
    {
        return callOr<decltype(&simkbd_set_bl_keys)>(-1, "simkbd_set_bl_keys", keyHex.c_str(),
                                                     constantsHex.c_str());
    }
    static void setFlashCapacity(unsigned int bytes)
    {
        call<decltype(&simkbd_set_flash_capacity)>("simkbd_set_flash_capacity", bytes);
    }

    static void plug() { call<decltype(&simkbd_plug)>("simkbd_plug"); }
    static void unplug() { call<decltype(&simkbd_unplug)>("simkbd_unplug"); }
    // Comparing with 1 turns the -1 fallback of value() into false, so a missing simulator reads
    // as not plugged in.
    static bool plugged() { return value("plugged") == 1; }
    static bool inBootloader() { return value("bootloader") == 1; }

    static int addFault(int command, Fault kind, int value = 0, int times = 1)
    {
        return callOr<decltype(&simkbd_add_fault)>(-1, "simkbd_add_fault", command, int(kind), value, times);
    }
    // A reply whose payload byte `index` (status = 0) reads `byte`.
    static int patchReply(int command, int index, uint8_t byte, int times = 1)
    {
        // The index goes above the low byte: index 2 with byte 0x7F gives 0x027F.
        return addFault(command, Patch, (index << 8) | byte, times);
    }
    static void clearFaults() { call<decltype(&simkbd_clear_faults)>("simkbd_clear_faults"); }
    static void releaseReplies() { call<decltype(&simkbd_release_replies)>("simkbd_release_replies"); }

    static std::string log()
    {
        const auto read = resolve<decltype(&simkbd_log_read)>("simkbd_log_read");
        if (!read)
            return {};
        // The first call has no buffer and is used for its length; the extra byte leaves room for
        // the terminator. If it returns 10 and the second call 14, the buffer has 11 bytes and the
        // text is cut to 10.
        std::string text(read(nullptr, 0) + 1, '\0');
        const size_t length = read(&text[0], text.size());
        text.resize(std::min(length, text.size() - 1)); // the log may have grown meanwhile
        return text;
    }
    // Frames in one direction: '>' to the keyboard, '<' from it; hex without the prefix.
    static std::vector<std::string> frames(char direction)
    {
        std::vector<std::string> out;
        std::istringstream in(log());
        for (std::string line; std::getline(in, line);) {
            // Only lines with something after the two-character prefix count: "> ab" gives "ab",
            // and a bare "> " is skipped.
            if (line.size() > 2 && line[0] == direction && line[1] == ' ')
                out.push_back(line.substr(2));
        }
        return out;
    }
    static void clearLog() { call<decltype(&simkbd_log_clear)>("simkbd_log_clear"); }
    static void setLogLines(unsigned int lines)
    {
        call<decltype(&simkbd_set_log_lines)>("simkbd_set_log_lines", lines);
    }

    static unsigned int flashCapacity()
    {
        return callOr<decltype(&simkbd_flash_capacity)>(0u, "simkbd_flash_capacity");
    }
    static std::vector<uint8_t> flash(unsigned int offset, unsigned int length)
    {
        std::vector<uint8_t> bytes(length);
        // Starting from -1 makes a missing simulator look like a failed read, and both give an
        // empty vector. A short read trims the vector: 64 bytes asked for and 16 delivered leaves
        // 16.
        const int n =
            callOr<decltype(&simkbd_flash_read)>(-1, "simkbd_flash_read", offset, bytes.data(), length);
        bytes.resize(n < 0 ? 0 : size_t(n));
        return bytes;
    }

    static int keyParam(int keyIndex, int param)
    {
        return callOr<decltype(&simkbd_key_param)>(-1, "simkbd_key_param", keyIndex, param);
    }
    static int keyColour(int keyIndex)
    {
        return callOr<decltype(&simkbd_key_colour)>(-1, "simkbd_key_colour", keyIndex);
    }
    static int matrixKey(int row, int column)
    {
        // The fallback is 0 because that is how the key matrix marks a cell without a key.
        return callOr<decltype(&simkbd_matrix_key)>(0, "simkbd_matrix_key", row, column);
    }
    static void holdKeyDepth(int keyIndex, int um)
    {
        call<decltype(&simkbd_hold_key_depth)>("simkbd_hold_key_depth", keyIndex, um);
    }
    // SimKeyboard::value() also uses -1 for an unknown name, so check available() first when the
    // difference matters.
    static long long value(const std::string &name)
    {
        return callOr<decltype(&simkbd_value)>(-1LL, "simkbd_value", name.c_str());
    }

private:
    // The lookup runs on each call and is not cached. The cast is unchecked: F has to be the type
    // of the very function that the name spells, or the call through it is undefined.
    template<typename F>
    static F resolve(const char *name)
    {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    // Arguments are deduced by value and converted to the C parameter types at the call, so
    // strings must come in as c_str() pointers.
    template<typename F, typename... Args>
    static void call(const char *name, Args... args)
    {
        if (const F f = resolve<F>(name))
            f(args...);
    }
    // R is deduced from the fallback, which therefore sets the result type: -1LL keeps value() at
    // long long, where a plain -1 would narrow it to int.
    template<typename F, typename R, typename... Args>
    static R callOr(R fallback, const char *name, Args... args)
    {
        const F f = resolve<F>(name);
        return f ? R(f(args...)) : fallback;
    }
};
