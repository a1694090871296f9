#pragma once

// A tiny file system of its own (a tmpfs) for the cases where the disk runs
// full. Mounting needs root; elsewhere `mounted()` is false and the test
// skips with a message.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

class SmallDisk {
  public:
    static constexpr const char* kSkipMessage =
        "needs root to mount a small tmpfs for a full disk; skipped";

    explicit SmallDisk(std::size_t bytes) {
        std::string pattern = "/tmp/vantrel-small-disk-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        dir_ = pattern;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        mounted_ =
            ::geteuid() == 0 && ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(dir_.c_str(), MNT_DETACH);
        }
        if (!dir_.empty()) {
            ::rmdir(dir_.c_str());
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // The mount point, with a trailing "/".
    std::string path() const { return dir_ + "/"; }

    // Takes every free byte (a filler file written until the disk refuses);
    // `leave` bytes are given back at once.
    void fill(std::size_t leave = 0) {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) {
            return;
        }
        const std::vector<char> block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        if (leave > 0) {
            const off_t size = ::lseek(fd, 0, SEEK_END);
            const off_t keep =
                size > static_cast<off_t>(leave) ? size - static_cast<off_t>(leave) : 0;
            static_cast<void>(::ftruncate(fd, keep));
        }
        ::close(fd);
    }
    // Gives the filler's room back.
    void makeRoom() { ::unlink(filler().c_str()); }

  private:
    std::string filler() const { return dir_ + "/filler"; }

    std::string dir_;
    bool mounted_ = false;
};

}  // namespace test_support
