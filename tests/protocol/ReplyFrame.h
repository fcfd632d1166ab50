#pragma once

#include "KB2Frame.h"

#include <QByteArray>

// A reply frame with the given payload (status first), as the keyboard
// sends it.
inline KB2Frame replyFrame(uint8_t command, const QByteArray &payload)
{
    KB2Frame f;
    f.begin(command, 0x00);
    for (char b : payload)
        kb2_push_u8(f, uint8_t(b));
    f.bytes[3] = kb2_checksum(f);
    return f;
}
