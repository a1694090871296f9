/*
 * Keeps the marker file beside a database: markCleanEnd() creates it, clearCleanEnd() removes it,
 * and endedCleanly() trusts it only while the WAL is missing or empty.
 */
#include "engine/store/clean_end.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine::store {

std::string cleanEndName(const std::string& path) {
    return path + ".closed";
}

bool endedCleanly(const std::string& path) {
    struct stat info {};
    if (::stat(cleanEndName(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // Frames left in the WAL were written after the marker.
    if (::stat((path + "-wal").c_str(), &info) == 0) {
        return info.st_size == 0;
    }
    // Only a missing WAL counts as clean; another stat error leaves its state unknown.
    return errno == ENOENT;
}

bool markCleanEnd(const std::string& path) {
    const int fd = ::open(cleanEndName(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    // The close comes first so the descriptor is released even when the sync failed.
    return ::close(fd) == 0 && synced;
}

bool clearCleanEnd(const std::string& path) {
    return ::unlink(cleanEndName(path).c_str()) == 0 || errno == ENOENT;
}

}  // namespace engine::store
