#pragma once
// The one way to turn a caught failure into the text shown after "Failed to ...: " or logged.
#include <QString>

#include <exception>

namespace kav::app {

// The exception's own message (what()); "unknown error" for anything that is not a std::exception
// or for an empty pointer.
QString errorText(std::exception_ptr error);
QString errorText(const std::exception &error);

// Writes one debug line: `prefix` followed by the error text.
void logFailure(const char *prefix, std::exception_ptr error);

} // namespace kav::app
