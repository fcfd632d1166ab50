#pragma once

// USB ids of the keyboard: every HID interface with both is a candidate,
// whatever its usage page or interface number. Plain C++, so the simulated
// keyboard shares it.
namespace KeyboardIds {
constexpr unsigned short kVendorId = 0x1C4F;
constexpr unsigned short kProductId = 0xEE88;
} // namespace KeyboardIds
