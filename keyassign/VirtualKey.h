#pragma once

// The key codes the key test counts in: the desktop's virtual-key numbering,
// one code per key position of a US layout. Letters and digits are their
// upper-case ASCII codes. The platform layer turns native key events into
// these; everything above it is platform-neutral.
namespace VirtualKey {
constexpr int Backspace = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Pause = 0x13;
constexpr int CapsLock = 0x14;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int PageUp = 0x21;
constexpr int PageDown = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int PrintScreen = 0x2C;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Digit0 = 0x30; // to 0x39
constexpr int A = 0x41;      // to 0x5A
constexpr int LeftWin = 0x5B;
constexpr int Apps = 0x5D;
constexpr int Numpad0 = 0x60; // to 0x69
constexpr int Multiply = 0x6A;
constexpr int Add = 0x6B;
constexpr int Subtract = 0x6D;
constexpr int Decimal = 0x6E;
constexpr int Divide = 0x6F;
constexpr int F1 = 0x70; // to 0x7B for F12
constexpr int NumLock = 0x90;
constexpr int ScrollLock = 0x91;
constexpr int LeftShift = 0xA0;
constexpr int RightShift = 0xA1;
constexpr int LeftControl = 0xA2;
constexpr int RightControl = 0xA3;
constexpr int LeftAlt = 0xA4;
constexpr int RightAlt = 0xA5;
constexpr int Semicolon = 0xBA;
constexpr int Equal = 0xBB;
constexpr int Comma = 0xBC;
constexpr int Minus = 0xBD;
constexpr int Period = 0xBE;
constexpr int Slash = 0xBF;
constexpr int Grave = 0xC0;
constexpr int LeftBracket = 0xDB;
constexpr int Backslash = 0xDC;
constexpr int RightBracket = 0xDD;
constexpr int Quote = 0xDE;

constexpr int digit(int n) { return Digit0 + n; }
constexpr int letter(char c) { return A + (c - 'A'); }
constexpr int numpad(int n) { return Numpad0 + n; }
constexpr int function(int n) { return F1 + n - 1; }
} // namespace VirtualKey
