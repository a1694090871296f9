#include "engine/file_utils.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    return path;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

bool statIs(const std::string& path, mode_t type) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && isAbsolute(home)) {
        return home;
    }
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && isAbsolute(found->pw_dir)) {
        return found->pw_dir;
    }
    return "";
}

// The per-user data directory of the XDG base directory rules; a relative
// XDG_DATA_HOME is to be ignored by those rules.
std::string defaultWritablePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && isAbsolute(dataHome)) {
        return withoutTrailingSlashes(dataHome) + "/vantrel/";
    }
    const std::string home = homeDirectory();
    if (!home.empty()) {
        return withoutTrailingSlashes(home) + "/.local/share/vantrel/";
    }
    // No home at all (a stripped service account): keep our own folder
    // rather than scatter files into whatever the current directory is.
    return "vantrel/";
}

std::string parentDirectory(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

constexpr std::string_view kTempPrefix = ".vantrel-write-";
constexpr std::string_view kTempSuffix = ".tmp";

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writing process of one of our temp names ("<prefix><pid>-<n><suffix>"),
// or 0 when the name is not one of ours.
pid_t writerOfTempName(std::string_view name) {
    if (name.size() <= kTempPrefix.size() + kTempSuffix.size() ||
        name.substr(0, kTempPrefix.size()) != kTempPrefix ||
        name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) {
        return 0;
    }
    const std::string_view middle =
        name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
    const std::size_t dash = middle.find('-');
    if (dash == std::string_view::npos || !allDigits(middle.substr(0, dash)) ||
        !allDigits(middle.substr(dash + 1)) || dash > 9) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(middle.substr(0, dash))));
}

// Another process of ours that is still running may be writing that file.
// Our own process has none open between calls, and a process we may not
// signal cannot be writing into our own folder.
bool writerMayBeRunning(pid_t pid) {
    return pid != ::getpid() && ::kill(pid, 0) == 0;
}

// A fresh file next to the target, so that the final rename stays within
// one file system and is atomic.
int createTempFile(const std::string& directory, std::string& tempPath) {
    static unsigned long counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = directory + "/" + std::string(kTempPrefix) + std::to_string(::getpid()) + "-" +
                   std::to_string(++counter) + std::string(kTempSuffix);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Makes the rename itself durable. Some file systems cannot sync a
// directory; only a real I/O error counts as failure.
bool syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    const bool synced = ::fsync(fd) == 0 || errno != EIO;
    ::close(fd);
    return synced;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() : writablePath_(defaultWritablePath()) {}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const std::string& path : paths) {
        addSearchPath(path);
    }
}

void FileUtils::addSearchPath(const std::string& path) {
    searchPaths_.push_back(withTrailingSlash(path));
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return "";
    }
    if (isAbsolute(filename)) {
        return statIs(filename, S_IFREG) ? filename : "";
    }
    // Only files count, so a folder of the same name in an earlier search
    // path does not hide the file in a later one.
    for (const std::string& directory : searchPaths_) {
        std::string candidate = directory + filename;
        if (statIs(candidate, S_IFREG)) {
            return candidate;
        }
    }
    return "";
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
    std::vector<unsigned char> data;
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        return data;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return data;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        data.reserve(static_cast<std::size_t>(info.st_size));
    }
    // Read to the end rather than trust the size: the file may be growing
    // or report no size at all.
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            data.clear();
            break;
        }
        if (count == 0) {
            break;
        }
        data.insert(data.end(), buffer, buffer + count);
    }
    ::close(fd);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    const std::vector<unsigned char> data = getDataFromFile(filename);
    return {data.begin(), data.end()};
}

std::string FileUtils::getWritablePath() const {
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = path.empty() ? defaultWritablePath() : withTrailingSlash(path);
}

bool FileUtils::isFileExist(const std::string& path) const {
    return !fullPathForFilename(path).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty()) {
        return false;
    }
    if (isAbsolute(path)) {
        return statIs(path, S_IFDIR);
    }
    for (const std::string& directory : searchPaths_) {
        if (statIs(directory + path, S_IFDIR)) {
            return true;
        }
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Judged by the result: create_directories reports an existing folder,
    // and a trailing "/", inconsistently across library versions.
    return statIs(path, S_IFDIR);
}

bool FileUtils::removeFile(const std::string& path) const {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool FileUtils::writeDataToFile(const unsigned char* bytes, std::size_t length,
                                const std::string& path) const {
    if (path.empty() || path.back() == '/' || (bytes == nullptr && length > 0)) {
        return false;
    }
    const std::string directory = parentDirectory(path);
    std::string tempPath;
    const int fd = createTempFile(directory, tempPath);
    if (fd < 0) {
        lastWriteNoRoom_ = errno == ENOSPC || errno == EDQUOT;
        return false;
    }
    // A replaced file keeps its permissions; a new one gets the usual ones
    // (0666 less the umask, applied by open).
    struct stat previous {};
    if (::stat(path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
        ::fchmod(fd, previous.st_mode & 07777);
    }
    bool ok = writeAll(fd, bytes, length) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok && failure == 0) {
        failure = errno;
    }
    ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
    lastWriteNoRoom_ = !ok && (failure == ENOSPC || failure == EDQUOT);
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    return syncDirectory(directory);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeDataToFile(reinterpret_cast<const unsigned char*>(text.data()), text.size(), path);
}

int FileUtils::removeLeftoverTempFiles(const std::string& directory) const {
    int removed = 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        const pid_t writer = writerOfTempName(name);
        if (writer <= 0 || writerMayBeRunning(writer) || entries->is_symlink(error) ||
            !entries->is_regular_file(error)) {
            continue;
        }
        if (::unlink(entries->path().c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace engine
