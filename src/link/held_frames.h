#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Complete text frames received while the app is in the background, in
// arrival order. A frame costs its own characters and a few bytes of
// bookkeeping, so a long stay in the background with a chatty scanner holds
// about what arrived. Past `kMaxHeldBytes` the oldest frames are dropped.
class HeldFrames {
  public:
    // Far beyond any real session: a live tag is 42 characters.
    static constexpr std::size_t kMaxHeldBytes = std::size_t{16} * 1024 * 1024;

    using Visit = std::function<void(const std::string& name, const std::string& uuid,
                                     const char* text, int length)>;

    void hold(const std::string& name, const std::string& uuid, const char* text, int length);
    // Calls `visit` for every frame, oldest first.
    void forEach(const Visit& visit) const;
    // Hands over every frame and leaves this empty.
    HeldFrames take();
    void clear();

    std::size_t size() const { return frames_.size(); }
    bool empty() const { return frames_.empty(); }
    // What the frames cost: their characters and their bookkeeping.
    std::size_t heldBytes() const;
    // Frames dropped to keep within the bound since the last `clear()`.
    std::size_t droppedCount() const { return dropped_; }

  private:
    struct Frame {
        std::uint32_t sender;  // index into `senders_`
        std::uint32_t length;  // characters in `texts_`
    };

    std::uint32_t senderIndex(const std::string& name, const std::string& uuid);
    void dropOldest();

    std::deque<Frame> frames_;
    // The texts of `frames_`, back to back, from `head_` on.
    std::string texts_;
    std::size_t head_ = 0;
    // Each distinct name and uuid once: frames from one scanner share them.
    std::vector<std::pair<std::string, std::string>> senders_;
    std::size_t dropped_ = 0;
};
