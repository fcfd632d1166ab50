#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

// A stand-in for hidapi: FakeHidApi.cpp defines the hid_* functions, and a
// test executable that links it uses them in place of the shared library's.
namespace FakeHid {

struct Device {
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    int interfaceNumber = 0;
    QByteArray path;
    bool opens = true;
};

struct State {
    QList<Device> devices;
    QList<QByteArray> reports; // every report handed to hid_write
    int failWriteAt = -1;      // 0-based report index that fails
    int failResult = -1;
    bool initialised = false;
    int initCalls = 0;
    int exitCalls = 0;
    int openHandles = 0;
    int nonblockingValue = -1;
    int staleUses = 0; // writes on a handle that is not open
    // Runs inside hid_write while the report is "on the wire".
    std::function<void()> duringWrite;
    // Input reports hid_read_timeout hands out in order, then nothing.
    QList<QByteArray> input;
    int reads = 0; // calls of hid_read_timeout
};

State &state();
void reset();

} // namespace FakeHid
