/*
 * Queues text frames as small records beside one shared character buffer, with each sender stored
 * once and referred to by index. Records and texts run in the same order, so a walk needs only the
 * lengths, starting at the head offset. Dropping a frame moves that offset, and the buffer is
 * compacted now and then.
 */
#include "link/held_frames.h"

#include "engine/log/log.h"

void HeldFrames::hold(const std::string& name, const std::string& uuid, const char* text,
                      int length) {
    if (text == nullptr || length <= 0) {
        return;
    }
    const auto count = static_cast<std::size_t>(length);
    frames_.push_back({senderIndex(name, uuid), static_cast<std::uint32_t>(count)});
    texts_.append(text, count);
    if (heldBytes() <= kMaxHeldBytes) {
        return;
    }
    if (dropped_ == 0) {
        engine::log::warning(
            "more than %zu bytes of frames held in the background; dropping the oldest",
            kMaxHeldBytes);
    }
    // The newest frame stays even when it alone exceeds the bound.
    while (heldBytes() > kMaxHeldBytes && frames_.size() > 1) {
        dropOldest();
    }
}

void HeldFrames::forEach(const Visit& visit) const {
    std::size_t offset = head_;
    for (const Frame& frame : frames_) {
        const auto& [name, uuid] = senders_[frame.sender];
        visit(name, uuid, texts_.data() + offset, static_cast<int>(frame.length));
        offset += frame.length;
    }
}

HeldFrames HeldFrames::take() {
    HeldFrames taken;
    std::swap(taken.frames_, frames_);
    std::swap(taken.texts_, texts_);
    // The offset must travel with its buffer, or the texts would be read from the wrong place.
    std::swap(taken.head_, head_);
    std::swap(taken.senders_, senders_);
    std::swap(taken.dropped_, dropped_);
    return taken;
}

void HeldFrames::clear() {
    take();
}

std::size_t HeldFrames::heldBytes() const {
    // Characters before head_ belong to dropped frames and don't count. A 42-character frame costs
    // 42 plus the size of its record.
    return texts_.size() - head_ + frames_.size() * sizeof(Frame);
}

std::uint32_t HeldFrames::senderIndex(const std::string& name, const std::string& uuid) {
    // Nearly always the scanner of the frame before.
    for (std::size_t i = senders_.size(); i-- > 0;) {
        if (senders_[i].second == uuid && senders_[i].first == name) {
            return static_cast<std::uint32_t>(i);
        }
    }
    senders_.emplace_back(name, uuid);
    return static_cast<std::uint32_t>(senders_.size() - 1);
}

void HeldFrames::dropOldest() {
    head_ += frames_.front().length;
    frames_.pop_front();
    ++dropped_;
    // Give the dropped texts back once they are most of the buffer, so the
    // cost of a drop stays constant on average.
    if (head_ > texts_.size() / 2) {
        // With ten 42-character frames, the sixth drop puts head_ at 252, past half of 420, and
        // 168 characters are moved to the front.
        texts_.erase(0, head_);
        head_ = 0;
    }
}
