#pragma once
// Small utilities of the program's start-up: the debug console, the argument list and the UTF-16 to
// UTF-8 conversion.
#include "native_window_system.h"

#include <string>
#include <string_view>
#include <vector>

namespace kav::host {

// Creates a console and routes standard output and standard error to it. Silent on failure.
void OpenDebugConsole(NativeWindowSystem &system);

// The process's command-line arguments without the program name, each in UTF-8. An argument that is
// not valid UTF-16 becomes an empty string; a command line that cannot be split gives no arguments.
std::vector<std::string> CollectArguments(const NativeWindowSystem &system);

// A null-terminated UTF-16 string (may be null) in UTF-8; empty for null input and for input that is
// not valid UTF-16 (an unpaired surrogate).
std::string ToUtf8(const char16_t *utf16);

// One argument's bytes as UTF-16: valid UTF-8 is decoded strictly; every byte that does not start a
// valid sequence becomes the lone surrogate U+DC00 + byte, so the argument stays recognisably
// invalid instead of being silently repaired.
std::u16string DecodeArgumentBytes(std::string_view bytes);

} // namespace kav::host
