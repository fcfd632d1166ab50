// The simkbd_* control functions of simkbd.h.
#include "simkbd.h"

#include "SimDevice.h"

#include <algorithm>
#include <cstring>

extern "C" {

// Every function here works on the one SimDevice that instance() returns, the same one the hid_*
// functions use, so a setting made here shows in what the program under test sees.
void simkbd_reset(void) { SimDevice::instance().reset(); }
void simkbd_set_model(int model) { SimDevice::instance().setModel(model); }
void simkbd_set_board_id(unsigned int board_id) { SimDevice::instance().setBoardId(board_id); }

// A null argument and a text the device refuses both give -1, so the caller cannot tell them
// apart.
int simkbd_set_text(const char *which, const char *text)
{
    if (!which || !text)
        return -1;
    return SimDevice::instance().setText(which, text) ? 0 : -1;
}

void simkbd_set_precision(int step_um, int min_um, int max_um)
{
    SimDevice::instance().setPrecision(step_um, min_um, max_um);
}

// The device answers with a bool; C callers get 0 for success and -1 for refusal, as from the
// other setters that can fail.
int simkbd_set_interfaces(int count, int kb2_index)
{
    return SimDevice::instance().setInterfaces(count, kb2_index) ? 0 : -1;
}

void simkbd_set_bootloader(int on) { SimDevice::instance().setBootloaderOnly(on != 0); }
void simkbd_set_boot_delay(int ms) { SimDevice::instance().setBootDelay(ms); }
void simkbd_set_latency(int ms) { SimDevice::instance().setLatency(ms); }

int simkbd_set_bl_keys(const char *key_hex, const char *constants_hex)
{
    return SimDevice::instance().setBootloaderKeys(key_hex, constants_hex) ? 0 : -1;
}

void simkbd_set_flash_capacity(unsigned int bytes) { SimDevice::instance().setFlashCapacity(bytes); }
void simkbd_plug(void) { SimDevice::instance().plug(); }
void simkbd_unplug(void) { SimDevice::instance().unplug(); }

int simkbd_add_fault(int command, int kind, int value, int times)
{
    return SimDevice::instance().addFault(command, kind, value, times) ? 0 : -1;
}

void simkbd_clear_faults(void) { SimDevice::instance().clearFaults(); }
void simkbd_release_replies(void) { SimDevice::instance().releaseReplies(); }

// Works like snprintf: the result is the full length without the terminator, even when the copy
// was cut. A log of 100 characters with a cap of 40 gives 39 characters and a terminator, and
// returns 100. Call with a null buf to learn the size, then pass at least one byte more.
size_t simkbd_log_read(char *buf, size_t cap)
{
    // One copy serves both the bytes and the returned length, so the two agree even if the log
    // grows meanwhile.
    const std::string text = SimDevice::instance().logText();
    if (buf && cap > 0) {
        const size_t n = std::min(text.size(), cap - 1);
        std::memcpy(buf, text.data(), n);
        buf[n] = '\0';
    }
    return text.size();
}

void simkbd_log_clear(void) { SimDevice::instance().clearLog(); }

void simkbd_set_log_lines(unsigned int lines) { SimDevice::instance().setLogCapacity(lines); }

unsigned int simkbd_flash_capacity(void)
{
    return static_cast<unsigned int>(SimDevice::instance().flashCapacity());
}

int simkbd_flash_read(unsigned int offset, unsigned char *buf, unsigned int len)
{
    return SimDevice::instance().readFlash(offset, buf, len);
}

int simkbd_key_param(int key_index, int param) { return SimDevice::instance().keyParam(key_index, param); }
int simkbd_key_colour(int key_index) { return SimDevice::instance().keyColour(key_index); }
int simkbd_matrix_key(int row, int column) { return SimDevice::instance().matrixKey(row, column); }
void simkbd_hold_key_depth(int key_index, int um) { SimDevice::instance().holdKeyDepth(key_index, um); }

// A null name gives -1 without asking the device.
long long simkbd_value(const char *name) { return name ? SimDevice::instance().value(name) : -1; }

} // extern "C"
