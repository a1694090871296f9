#pragma once

#include <algorithm>
#include <string>

// The data field of a received byte frame: the bytes after the command code
// that both the frame's length byte (L - 1 data bytes) and the buffer
// actually given hold. Parsers read through it, so a short or lying frame
// can never make them read past the buffer.
class FrameData {
  public:
    FrameData(const unsigned char* frame, int len) {
        if (frame == nullptr || len < 3)
            return;
        valid_ = true;
        bytes_ = frame + 3;
        size_ = std::max(0, std::min(frame[1] - 1, len - 3));
    }

    // True when the frame carries at least `count` data bytes.
    bool holds(int count) const { return valid_ && count <= size_; }
    int size() const { return size_; }
    const unsigned char* bytes() const { return bytes_; }
    // Only for i < size().
    int operator[](int i) const { return bytes_[i]; }
    // Two decimal digits, high nibble first; nibbles above 9 are not rejected.
    int bcd(int i) const { return (bytes_[i] >> 4) * 10 + (bytes_[i] & 0x0F); }
    // The first `count` bytes as characters, ending early at a 0 byte.
    std::string text(int count) const {
        const unsigned char* end = std::find(bytes_, bytes_ + count, 0);
        return {reinterpret_cast<const char*>(bytes_), reinterpret_cast<const char*>(end)};
    }

  private:
    bool valid_ = false;
    const unsigned char* bytes_ = nullptr;
    int size_ = 0;
};
