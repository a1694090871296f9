#pragma once

#include <string>

namespace engine {

// printf-style formatting into a string of whatever length the result
// needs, so callers never size a buffer. The compiler checks the arguments
// against the format. A format the C library cannot encode gives "".
[[gnu::format(printf, 1, 2)]] std::string formatString(const char* format, ...);

}  // namespace engine
