#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/sdl/sdl_fonts.h"
#include "engine/render/render_backend.h"
#include "engine/render/view_transform.h"

namespace desktop {

// The render backend on an SDL_Renderer: pictures as textures cached by
// path (PNG and SVG through SDL2_image, SVG at its natural size), rotated
// quads through SDL_RenderGeometry with the tint in the vertex colours,
// upright ones through the quicker copy and fill paths, nine-slice as nine
// quads, text lines rendered by
// SdlFonts and kept as textures while they are in use.
class SdlBackend : public engine::RenderBackend {
  public:
    SdlBackend(SDL_Renderer* renderer, SdlFonts& fonts);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Clears the frame (bars black, the design area white) and maps design
    // units into it by `view`.
    void beginFrame(const engine::ViewTransform& view);
    // Lets go of text textures that have not been drawn for a while.
    void endFrame();

    void drawImage(const std::string& image, const engine::Rect& destination,
                   const engine::Rect& source, const engine::Affine& transform,
                   const engine::Color4B& tint, float opacity) override;
    void drawNineSlice(const std::string& image, const engine::Rect& destination,
                       const engine::CapInsets& caps, const engine::Affine& transform,
                       const engine::Color4B& tint, float opacity) override;
    void drawText(const engine::TextLayout& text, const engine::Affine& transform,
                  const engine::Color4B& color, float opacity) override;
    void fillRect(const engine::Rect& rect, const engine::Affine& transform,
                  const engine::Color4B& color, float opacity) override;
    void pushClip(const engine::Rect& worldRect) override;
    void popClip() override;

    // The picture's texture, loaded on first use; null when it is missing
    // (said once on stderr).
    SDL_Texture* texture(const std::string& image);

  private:
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastFrame = 0;
    };

    SDL_Renderer* renderer_;
    SdlFonts& fonts_;
    engine::ViewTransform view_;
    std::unordered_map<std::string, SDL_Texture*> textures_;
    std::unordered_map<std::string, TextTexture> texts_;
    std::vector<SDL_Rect> clips_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::uint64_t frame_ = 0;

    SDL_FPoint toPixels(const engine::Affine& transform, const engine::Vec2& local) const;
    void addQuad(const engine::Affine& transform, const engine::Rect& rect, float u0, float v0,
                 float u1, float v1, SDL_Color color);
    // One picture part (or, without a texture, a fill) over `rect`.
    void drawQuad(SDL_Texture* texture, const engine::Affine& transform, const engine::Rect& rect,
                  float u0, float v0, float u1, float v1, SDL_Color color);
    void flush(SDL_Texture* texture);
    const TextTexture* textTexture(const std::string& text, const std::string& fontName,
                                   int pixelSize);
};

}  // namespace desktop
