/*
 * Keeps a list of the draw and clip calls it receives, in call order, for later inspection. Each
 * call passes through one helper that stores the shared fields and the clip in force; the caller
 * then fills in what is special to its kind. A stack of clips follows the pushes and pops, and its
 * top is copied into each command. The queries hand out pointers into the list, so they must be
 * used before anything more is recorded or the list is cleared.
 */
#include "engine/render/recording_backend.h"

#include <algorithm>

namespace engine {

// The returned reference points into the vector and may dangle after the next add, so callers
// finish their fields at once.
DrawCommand& RecordingBackend::add(DrawCommand::Kind kind, const Rect& local,
                                   const Affine& transform, const Color4B& color, float opacity) {
    DrawCommand& command = commands_.emplace_back();
    command.kind = kind;
    command.local = local;
    command.world = transform.boundsOf(local);
    command.transform = transform;
    // The innermost clip is enough, because the draw walk passes rectangles already cut to the
    // enclosing one.
    if (!clips_.empty()) {
        command.clip = clips_.back();
    }
    command.color = color;
    command.opacity = opacity;
    return command;
}

void RecordingBackend::drawImage(const std::string& image, const Rect& destination,
                                 const Rect& source, const Affine& transform, const Color4B& tint,
                                 float opacity) {
    DrawCommand& command = add(DrawCommand::Kind::Image, destination, transform, tint, opacity);
    command.image = image;
    command.source = source;
}

void RecordingBackend::drawNineSlice(const std::string& image, const Rect& destination,
                                     const CapInsets& caps, const Affine& transform,
                                     const Color4B& tint, float opacity) {
    DrawCommand& command = add(DrawCommand::Kind::NineSlice, destination, transform, tint, opacity);
    command.image = image;
    command.caps = caps;
}

void RecordingBackend::drawText(const TextLayout& text, const Affine& transform,
                                const Color4B& color, float opacity) {
    Rect box;
    std::string joined;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const TextLine& line = text.lines[i];
        const Rect lineBox{line.origin, {line.width, text.lineHeight}};
        if (i == 0) {
            // The first line sets the box outright, so the box's starting value doesn't enter the
            // union.
            box = lineBox;
        } else {
            // Lines at (0, 12) and (5, 0), 30 and 40 wide and 12 high, give a box at (0, 0) of 45
            // by 24.
            const float left = std::min(box.origin.x, lineBox.origin.x);
            const float bottom = std::min(box.origin.y, lineBox.origin.y);
            const float right =
                std::max(box.origin.x + box.size.width, lineBox.origin.x + lineBox.size.width);
            const float top =
                std::max(box.origin.y + box.size.height, lineBox.origin.y + lineBox.size.height);
            box = Rect{{left, bottom}, {right - left, top - bottom}};
            // Wrapped lines are joined this way too, so withText must be asked with the breaks the
            // layout made.
            joined += '\n';
        }
        joined += line.text;
    }
    DrawCommand& command = add(DrawCommand::Kind::Text, box, transform, color, opacity);
    command.text = std::move(joined);
    command.fontSize = text.fontSize;
}

void RecordingBackend::fillRect(const Rect& rect, const Affine& transform, const Color4B& color,
                                float opacity) {
    add(DrawCommand::Kind::FillRect, rect, transform, color, opacity);
}

void RecordingBackend::pushClip(const Rect& worldRect) {
    DrawCommand& command = add(DrawCommand::Kind::PushClip, worldRect, Affine{}, Color4B{}, 1);
    clips_.push_back(worldRect);
    // The helper ran before the push and stored the enclosing clip; this replaces it with the new
    // one.
    command.clip = worldRect;
}

void RecordingBackend::popClip() {
    // Popping before recording makes the command carry the clip that is in force again. A pop with
    // no open clip is still recorded.
    if (!clips_.empty()) {
        clips_.pop_back();
    }
    add(DrawCommand::Kind::PopClip, Rect{}, Affine{}, Color4B{}, 1);
}

void RecordingBackend::clear() {
    commands_.clear();
    clips_.clear();
}

void RecordingBackend::beginFrame() {
    // Clips left open by the last frame go too, so they can't leak into this one.
    clear();
    ++frames_;
}

namespace {

bool isDraw(const DrawCommand& command) {
    return command.kind != DrawCommand::Kind::PushClip &&
           command.kind != DrawCommand::Kind::PopClip;
}

}  // namespace

std::vector<const DrawCommand*> RecordingBackend::withImage(std::string_view image) const {
    std::vector<const DrawCommand*> found;
    for (const DrawCommand& command : commands_) {
        // Text and fill commands have an empty image name, so an empty query matches them as well.
        if (isDraw(command) && command.image == image) {
            found.push_back(&command);
        }
    }
    return found;
}

std::vector<const DrawCommand*> RecordingBackend::withText(std::string_view text) const {
    std::vector<const DrawCommand*> found;
    for (const DrawCommand& command : commands_) {
        if (command.kind == DrawCommand::Kind::Text && command.text == text) {
            found.push_back(&command);
        }
    }
    return found;
}

std::size_t RecordingBackend::drawCount() const {
    return static_cast<std::size_t>(std::count_if(commands_.begin(), commands_.end(), isDraw));
}

}  // namespace engine
