#pragma once

// The frames the simulated keyboard received, from its frame log, in order:
// those its kb2 interfaces answered and those its silent interface left
// unanswered. The benches work out their floors from them.

#include "SimKbdControl.h"

#include <QByteArray>
#include <QList>

struct SentFrame {
    QByteArray bytes; // the frame, n + 4 bytes
    bool answered = true;
};

inline QList<SentFrame> sentFrames()
{
    QList<SentFrame> frames;
    const QList<QByteArray> lines = QByteArray::fromStdString(SimKbdControl::log()).split('\n');
    for (const QByteArray &line : lines) {
        SentFrame frame;
        QByteArray hex;
        if (line.startsWith("> ")) {
            hex = line.mid(2);
        } else if (line.startsWith("# if") && line.contains(" unanswered ")) {
            hex = line.mid(line.indexOf(" unanswered ") + 12);
            frame.answered = false;
        } else {
            continue;
        }
        frame.bytes = QByteArray::fromHex(hex);
        if (frame.bytes.size() >= 4)
            frames.append(frame);
    }
    return frames;
}
