#pragma once

namespace engine {

// Outcome of a read: a value of the asked kind, no such value (absent, or
// of another kind), or an error of the file. The store's own reads and the
// settings store's answer the same way.
enum class ReadStatus { Found, Absent, Failed };

}  // namespace engine
