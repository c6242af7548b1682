#pragma once
#include <string>
#include <string_view>

namespace fw {

// Conversions between our UTF-8 strings and the UTF-16 of the Win32 API.
std::wstring WideFromUtf8(std::string_view text);
std::string NarrowFromWide(std::wstring_view text);

}  // namespace fw
