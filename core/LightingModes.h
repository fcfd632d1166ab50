#pragma once

// The three encodings of the lighting mode, side by side, so that each
// per-key test reads the one it means.
namespace LightingModes {

// The mode byte of the keyboard's lighting record: 0 a static colour,
// 1..20 effect number + 1, 21 per-key colours.
constexpr int kStaticByte = 0;
constexpr int kFirstEffectByte = 1;
constexpr int kEffectCount = 20;
constexpr int kPerKeyByte = 21;
// From this mode byte on, a read-out goes on with the per-key colours.
constexpr int kFirstByteWithKeyColours = 14;

// "rgb-mode" of a profile's "KeyboardRGB": 0 off, otherwise the mode byte + 1.
constexpr int kProfileOff = 0;
constexpr int kProfileFirstEffect = kFirstEffectByte + 1;
constexpr int kProfilePerKey = kPerKeyByte + 1;

// The lighting mode state value (getLightingMode): per-key colours are shown
// on the lighting page from this value on.
constexpr int kNoPerKeyShown = 0;
constexpr int kPerKeyShown = 15;

} // namespace LightingModes
