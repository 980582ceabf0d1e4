// UTF-8 inside the program, UTF-16 at the system's wide calls: the two conversions that the
// Windows files of every layer share.
#pragma once

#include <string>

namespace brontavel {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text);

}  // namespace brontavel
