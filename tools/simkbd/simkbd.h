/* Control interface of the simulated keyboard, exported next to hidapi's
 * functions. Test programs reach it through SimKbdControl.h (dlsym), so they
 * need not link the simulator. Every function is thread-safe. */
#ifndef SIMKBD_H
#define SIMKBD_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum simkbd_fault_kind {
    SIMKBD_FAULT_NO_REPLY = 1,      /* the request is carried out, its reply is lost */
    SIMKBD_FAULT_BAD_CHECKSUM = 2,  /* the reply's checksum byte is wrong */
    SIMKBD_FAULT_STATUS = 3,        /* not carried out; the reply carries status = value */
    SIMKBD_FAULT_WRONG_COMMAND = 4, /* the reply carries command = value (0: another reply command) */
    SIMKBD_FAULT_EXTRA_REPORTS = 5, /* value more copies of the reply's first report follow it */
    SIMKBD_FAULT_DELAY = 6,         /* the reply arrives value ms later */
    SIMKBD_FAULT_UNPLUG = 7,        /* the keyboard is pulled out when the request arrives */
    SIMKBD_FAULT_PATCH = 8,         /* reply payload byte (value >> 8) := value & 0xFF, checksum kept
                                       right; an index past the payload lengthens it */
    SIMKBD_FAULT_REPLUG = 9,        /* once its reply has been read, the keyboard re-enumerates on
                                       the same paths value ms later (0: at once); handles of
                                       before stop working */
    SIMKBD_FAULT_HOLD = 10          /* the reply waits until simkbd_release_replies(), and every
                                       reply after it waits behind it */
};

/* Back to the defaults (and the SIMKBD_* environment): plugged in, application
 * mode, factory state, no faults, empty log. */
void simkbd_reset(void);

void simkbd_set_model(int model);
void simkbd_set_board_id(unsigned int board_id);
/* which: "serial", "version", "boot_version", "third", "name", "next_version".
 * Returns 0, or -1 for an unknown name. */
int simkbd_set_text(const char *which, const char *text);
void simkbd_set_precision(int step_um, int min_um, int max_um);
/* count 1-8 interfaces, the one at kb2_index speaks kb2; the keyboard
 * re-enumerates. Returns 0, or -1 when out of range. */
int simkbd_set_interfaces(int count, int kb2_index);
/* 1: the keyboard holds no valid application and runs only its bootloader;
 * 0: a valid application. The keyboard re-enumerates. */
void simkbd_set_bootloader(int on);
void simkbd_set_boot_delay(int ms);
void simkbd_set_latency(int ms);
/* 32 hex digits each, word 0 first. Returns 0, or -1 for a malformed text. */
int simkbd_set_bl_keys(const char *key_hex, const char *constants_hex);
void simkbd_set_flash_capacity(unsigned int bytes);

void simkbd_plug(void);
void simkbd_unplug(void);

/* command: the request command to match, or -1 for every request. times: how
 * many matching requests it hits; 0 or less: until cleared. Returns 0 or -1. */
int simkbd_add_fault(int command, int kind, int value, int times);
void simkbd_clear_faults(void);
/* Lets the replies held by SIMKBD_FAULT_HOLD go, in the order they were made. */
void simkbd_release_replies(void);

/* The frame log, one line per frame: "> " request, "< " reply (hex bytes of
 * the frame), "# " events. Copies at most cap - 1 bytes and a NUL; returns the
 * full length. */
size_t simkbd_log_read(char *buf, size_t cap);
void simkbd_log_clear(void);
/* Lines kept (20000 after a reset); 0 keeps none, for a run that measures the
 * host's own work. SIMKBD_LOG still gets every line. */
void simkbd_set_log_lines(unsigned int lines);

unsigned int simkbd_flash_capacity(void);
/* Returns the bytes copied, or -1 past the end. */
int simkbd_flash_read(unsigned int offset, unsigned char *buf, unsigned int len);

/* Per-key state by device key index; -1 when the keyboard has no such key. */
int simkbd_key_param(int key_index, int param);
int simkbd_key_colour(int key_index);
/* Device key index at matrix cell (row, column), 0 for none. */
int simkbd_matrix_key(int row, int column);
/* Holds a key at a depth (um) instead of the moving synthetic one; um < 0
 * releases it, key_index < 0 releases all. */
void simkbd_hold_key_depth(int key_index, int um);
/* Named state values, -1 for an unknown name (see README). */
long long simkbd_value(const char *name);

#ifdef __cplusplus
}
#endif

#endif
