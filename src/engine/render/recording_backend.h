#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_backend.h"

namespace engine {

// One call the draw walk made, with what it resolves to in world design
// units.
struct DrawCommand {
    enum class Kind { Image, NineSlice, Text, FillRect, PushClip, PopClip };
    Kind kind = Kind::Image;
    std::string image;   // Image, NineSlice
    std::string text;    // Text: its lines joined by "\n"
    float fontSize = 0;  // Text
    Rect source;         // Image: the part of the picture (fractions)
    CapInsets caps;      // NineSlice
    Rect local;          // the rectangle in the node's space (a text's line boxes)
    Rect world;          // its bounds in the world; the clip for PushClip
    Affine transform;
    std::optional<Rect> clip;  // the clip in force
    Color4B color;
    float opacity = 1;
};

// A backend that draws nothing and lists what it was asked to draw. Headless
// tests and benchmarks use it.
class RecordingBackend : public RenderBackend {
  public:
    void drawImage(const std::string& image, const Rect& destination, const Rect& source,
                   const Affine& transform, const Color4B& tint, float opacity) override;
    void drawNineSlice(const std::string& image, const Rect& destination, const CapInsets& caps,
                       const Affine& transform, const Color4B& tint, float opacity) override;
    void drawText(const TextLayout& text, const Affine& transform, const Color4B& color,
                  float opacity) override;
    void fillRect(const Rect& rect, const Affine& transform, const Color4B& color,
                  float opacity) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;

    const std::vector<DrawCommand>& commands() const { return commands_; }
    void clear();
    // A new frame: forgets the last one's commands and counts it, so tests
    // can tell how many frames were drawn.
    void beginFrame();
    std::size_t frameCount() const { return frames_; }
    // Draws (not clip changes) that use the picture, or show the text.
    std::vector<const DrawCommand*> withImage(std::string_view image) const;
    std::vector<const DrawCommand*> withText(std::string_view text) const;
    // The number of draws (not clip changes).
    std::size_t drawCount() const;

  private:
    std::vector<DrawCommand> commands_;
    std::vector<Rect> clips_;
    std::size_t frames_ = 0;

    DrawCommand& add(DrawCommand::Kind kind, const Rect& local, const Affine& transform,
                     const Color4B& color, float opacity);
};

}  // namespace engine
