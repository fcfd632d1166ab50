#pragma once

// Tandry's name and version: the window title shows the name, and Update
// reads both from the settings file to find and compare the program.
inline constexpr char kProgramName[] = "Tandry";
inline constexpr char kProgramVersion[] = "1.1.1.21";
