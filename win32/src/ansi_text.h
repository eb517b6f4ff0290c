// The programs' 8-bit strings, in the ANSI code page (Windows-1252), turned
// into UTF-8 for the display systems' titles.
#pragma once

#include <string>

namespace win32 {

std::string ansiToUtf8(const std::string& ansi);

} // namespace win32
