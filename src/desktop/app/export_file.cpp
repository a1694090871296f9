#include "desktop/app/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace desktop::export_file {

namespace {

std::string systemReason() {
    return std::strerror(errno);
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a file created the ordinary way would get (mkstemp's 0600
// would keep the export from the farm software's own user).
mode_t ordinaryMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

bool syncFile(const std::string& path, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = systemReason();
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced) {
        reason = systemReason();
    }
    ::close(fd);
    return synced;
}

// Gives the temp file the target's name; without `replace`, only if that
// name is free at that very moment.
Outcome place(const std::string& temp, const std::string& path, bool replace, std::string& reason) {
    if (replace) {
        if (std::rename(temp.c_str(), path.c_str()) == 0) {
            return Outcome::Written;
        }
        reason = systemReason();
        return Outcome::Failed;
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return Outcome::Written;
    }
    if (errno == EEXIST) {
        return Outcome::Exists;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        reason = systemReason();
        return Outcome::Failed;
    }
    // A file system without the no-replace rename: a hard link fails the
    // same way on an existing name.
    if (::link(temp.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) {
            return Outcome::Exists;
        }
        reason = systemReason();
        return Outcome::Failed;
    }
    ::unlink(temp.c_str());
    return Outcome::Written;
}

}  // namespace

Result writeAside(const std::string& path, bool replace, const Writer& write) {
    const std::string directory = directoryOf(path);
    std::string pattern = directory + "/." + baseOf(path) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return {Outcome::Failed, systemReason()};
    }
    const std::string temp(name.data());
    ::fchmod(fd, ordinaryMode());
    ::close(fd);

    Result result;
    if (!write(temp, result.reason) || !syncFile(temp, result.reason)) {
        ::unlink(temp.c_str());
        result.outcome = Outcome::Failed;
        return result;
    }
    result.outcome = place(temp, path, replace, result.reason);
    if (result.outcome != Outcome::Written) {
        ::unlink(temp.c_str());
        return result;
    }
    // The new name lasts only once the folder is on the disk too.
    std::string ignored;
    syncFile(directory, ignored);
    return result;
}

Writer bytesWriter(std::string bytes) {
    return [bytes = std::move(bytes)](const std::string& temp, std::string& reason) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            reason = systemReason();
            return false;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                reason = n < 0 ? systemReason() : "nothing could be written";
                ::close(fd);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        // A full disk may only show here.
        if (::fsync(fd) != 0) {
            reason = systemReason();
            ::close(fd);
            return false;
        }
        if (::close(fd) != 0) {
            reason = systemReason();
            return false;
        }
        return true;
    };
}

}  // namespace desktop::export_file
