/*
 * Turns the engine's draw calls into SDL renderer calls. Pictures, nine-slice cells, text lines
 * and fills all end in drawQuad, which uses SDL's copy and fill calls for upright quads and
 * otherwise builds two triangles and flushes them at once, so things appear in the order they were
 * drawn. Positions pass through the node's transform and then the view stored by beginFrame, so
 * beginFrame has to run before any drawing. Its frame counter also stamps text textures, and
 * endFrame drops those left unused. All textures belong to the renderer, so the backend has to be
 * destroyed before it.
 */
#include "desktop/sdl/sdl_backend.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/file_utils.h"
#include "engine/log/log.h"

namespace desktop {

using engine::Affine;
using engine::Color4B;
using engine::Rect;
using engine::Vec2;

namespace {

// Text textures not drawn for this many frames are let go.
constexpr std::uint64_t kTextKeepFrames = 120;

// Opacity goes into the alpha alone and the colour stays straight, as SDL's blend mode expects:
// alpha 200 at opacity 0.5 gives 100. The clamp keeps the result from exceeding the tint's own
// alpha.
SDL_Color vertexColor(const Color4B& tint, float opacity) {
    const float alpha = static_cast<float>(tint.a) * std::clamp(opacity, 0.0f, 1.0f);
    return SDL_Color{tint.r, tint.g, tint.b, static_cast<Uint8>(std::lround(alpha))};
}

}  // namespace

// The renderer and the fonts are borrowed: neither is freed here, and both must outlive the
// backend.
SdlBackend::SdlBackend(SDL_Renderer* renderer, SdlFonts& fonts)
    : renderer_(renderer), fonts_(fonts) {}

// A null in textures_ marks a picture that failed to load. texts_ needs no such check, because
// textTexture stores an entry only once its texture exists.
SdlBackend::~SdlBackend() {
    for (auto& [path, texture] : textures_) {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
    }
    for (auto& [key, text] : texts_) {
        SDL_DestroyTexture(text.texture);
    }
}

void SdlBackend::beginFrame(const engine::ViewTransform& view) {
    view_ = view;
    // Counted before anything is drawn, so text drawn in this frame is stamped with the new
    // number.
    ++frame_;
    // Clips left over from an unbalanced earlier frame must not cut this one.
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Fills and untextured triangles take their blending from this renderer state; drawQuad sets
    // only the colour. Without it translucent fills would cover what lies below.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Goes through the ordinary fill path, so it needs view_ to be set already. What lies outside
    // this rectangle keeps the black of the clear.
    fillRect(Rect{{0, 0}, {view.designWidth, view.designHeight}}, Affine{}, Color4B{}, 1);
}

// A line last drawn in frame 10 survives through frame 130 and is destroyed at the end of frame
// 131, when the difference reaches 121.
void SdlBackend::endFrame() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastFrame > kTextKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            // Erasing yields the next entry, so the iterator is advanced by hand only in the other
            // branch.
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// The order matters: the node's transform takes the point to design units first, and the view then
// takes it to pixels.
SDL_FPoint SdlBackend::toPixels(const Affine& transform, const Vec2& local) const {
    const Vec2 pixel = view_.toPixels(transform.apply(local));
    return SDL_FPoint{pixel.x, pixel.y};
}

void SdlBackend::addQuad(const Affine& transform, const Rect& rect, float u0, float v0, float u1,
                         float v1, SDL_Color color) {
    // Corners bottom-left, bottom-right, top-right, top-left; v grows down
    // the picture, y up the node.
    const float x0 = rect.origin.x;
    const float y0 = rect.origin.y;
    const float x1 = x0 + rect.size.width;
    const float y1 = y0 + rect.size.height;
    // Indices count from the vertices already queued. With four queued, the base is 4 and the
    // triangles are 4, 5, 6 and 4, 6, 7, sharing the diagonal.
    const int base = static_cast<int>(vertices_.size());
    vertices_.push_back(SDL_Vertex{toPixels(transform, {x0, y0}), color, SDL_FPoint{u0, v1}});
    vertices_.push_back(SDL_Vertex{toPixels(transform, {x1, y0}), color, SDL_FPoint{u1, v1}});
    vertices_.push_back(SDL_Vertex{toPixels(transform, {x1, y1}), color, SDL_FPoint{u1, v0}});
    vertices_.push_back(SDL_Vertex{toPixels(transform, {x0, y1}), color, SDL_FPoint{u0, v0}});
    for (int index : {0, 1, 2, 0, 2, 3}) {
        indices_.push_back(base + index);
    }
}

void SdlBackend::drawQuad(SDL_Texture* texture, const Affine& transform, const Rect& rect, float u0,
                          float v0, float u1, float v1, SDL_Color color) {
    // Rectangles that stay rectangles take SDL's copy and fill paths, far
    // quicker than triangles in the software renderer.
    if (transform.isAxisAligned() && transform.a > 0 && transform.d > 0) {
        // The top edge is at y plus height because node y grows up while pixel y grows down.
        // Mirrored transforms are kept out by the test on a and d, since they would turn the
        // target inside out.
        const SDL_FPoint topLeft =
            toPixels(transform, Vec2{rect.origin.x, rect.origin.y + rect.size.height});
        const SDL_FPoint bottomRight =
            toPixels(transform, Vec2{rect.origin.x + rect.size.width, rect.origin.y});
        const SDL_FRect target{topLeft.x, topLeft.y, bottomRight.x - topLeft.x,
                               bottomRight.y - topLeft.y};
        if (!texture) {
            // The alpha already includes the opacity, and the blend mode comes from beginFrame.
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(renderer_, &target);
            return;
        }
        int width = 0;
        int height = 0;
        // If the size cannot be read, control falls through to the triangles, which need only the
        // fractions.
        if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) == 0) {
            const auto w = static_cast<float>(width);
            const auto h = static_cast<float>(height);
            // The copy takes whole texels, so fractions are rounded: in a texture 100 wide, u from
            // 0.25 to 0.5 becomes x 25, width 25. A part under half a texel rounds to zero and is
            // not drawn.
            const SDL_Rect source{static_cast<int>(std::lround(u0 * w)),
                                  static_cast<int>(std::lround(v0 * h)),
                                  static_cast<int>(std::lround((u1 - u0) * w)),
                                  static_cast<int>(std::lround((v1 - v0) * h))};
            if (source.w > 0 && source.h > 0) {
                // The tint stays on the texture after the copy, so it is set anew each time, even
                // for plain white.
                SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(texture, color.a);
                SDL_RenderCopyF(renderer_, texture, &source, &target);
            }
            return;
        }
    }
    if (texture) {
        // Clears a tint left by an earlier copy, because here the colour travels in the vertices.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    addQuad(transform, rect, u0, v0, u1, v1, color);
    flush(texture);
}

// Draws the queued triangles in one call with a single texture, or as plain colour when it is
// null. Both lists are emptied together, since indices refer to positions in the vertex list;
// their storage is reused by the next quad.
void SdlBackend::flush(SDL_Texture* texture) {
    if (!vertices_.empty()) {
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }
    vertices_.clear();
    indices_.clear();
}

// Entries are keyed by the name as given, not by the resolved path, and stay until the backend is
// destroyed. Failures are stored as null too, so a missing picture is looked up and logged once,
// and a file added later is not noticed.
SDL_Texture* SdlBackend::texture(const std::string& image) {
    auto found = textures_.find(image);
    if (found != textures_.end()) {
        return found->second;
    }
    SDL_Texture* texture = nullptr;
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(image);
    SDL_Surface* surface = path.empty() ? nullptr : IMG_Load(path.c_str());
    if (surface) {
        texture = SDL_CreateTextureFromSurface(renderer_, surface);
        // The texture holds its own copy of the pixels, so the surface can go whether or not the
        // creation worked.
        SDL_FreeSurface(surface);
    }
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    } else {
        engine::log::warning("picture \"%s\" %s", image.c_str(),
                             path.empty() ? "not found" : IMG_GetError());
    }
    textures_.emplace(image, texture);
    return texture;
}

// The source rectangle is in fractions of the picture, measured from its top left: origin 0.5, 0
// with size 0.5, 1 draws the right half.
void SdlBackend::drawImage(const std::string& image, const Rect& destination, const Rect& source,
                           const Affine& transform, const Color4B& tint, float opacity) {
    SDL_Texture* picture = texture(image);
    if (!picture) {
        return;
    }
    drawQuad(picture, transform, destination, source.origin.x, source.origin.y,
             source.origin.x + source.size.width, source.origin.y + source.size.height,
             vertexColor(tint, opacity));
}

// Corners keep the size of their caps, edges stretch along one axis and the middle along both.
// Caps count texture pixels in the source and the same number of design units in the destination.
void SdlBackend::drawNineSlice(const std::string& image, const Rect& destination,
                               const engine::CapInsets& caps, const Affine& transform,
                               const Color4B& tint, float opacity) {
    SDL_Texture* picture = texture(image);
    int textureWidth = 0;
    int textureHeight = 0;
    if (!picture ||
        SDL_QueryTexture(picture, nullptr, nullptr, &textureWidth, &textureHeight) != 0 ||
        textureWidth <= 0 || textureHeight <= 0) {
        return;
    }
    const auto tw = static_cast<float>(textureWidth);
    const auto th = static_cast<float>(textureHeight);
    engine::CapInsets c = caps;
    if (c.isZero()) {
        // Without caps the picture is cut in thirds: a 30 by 60 texture gets 10 at the sides and
        // 20 at top and bottom.
        c = engine::CapInsets{tw / 3, th / 3, tw / 3, th / 3};
    }
    // Left and top are served first and the opposite cap gets what remains: with a texture 30
    // wide, caps of 20 and 20 become 20 and 10. This keeps the cuts below in order.
    c.left = std::min(c.left, tw);
    c.right = std::min(c.right, tw - c.left);
    c.top = std::min(c.top, th);
    c.bottom = std::min(c.bottom, th - c.top);
    // Borders wider than the destination shrink together, so the corners meet.
    const float w = destination.size.width;
    const float h = destination.size.height;
    // Caps of 20 and 20 in a width of 30 give a factor of 0.75, so each side takes 15 and the
    // middle column vanishes. Only the destination shrinks; the texture cuts stay as they are.
    const float fx = c.left + c.right > w ? w / (c.left + c.right) : 1.0f;
    const float fy = c.top + c.bottom > h ? h / (c.top + c.bottom) : 1.0f;
    const float xs[4] = {0, c.left * fx, w - c.right * fx, w};
    // Row 0 is the bottom one, so the bottom cap comes first here and vs starts at 1, the lower
    // edge of the picture.
    const float ys[4] = {0, c.bottom * fy, h - c.top * fy, h};
    const float us[4] = {0, c.left / tw, 1 - c.right / tw, 1};
    const float vs[4] = {1, 1 - c.bottom / th, c.top / th, 0};  // down the picture
    const SDL_Color color = vertexColor(tint, opacity);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect cell{{destination.origin.x + xs[column], destination.origin.y + ys[row]},
                            {xs[column + 1] - xs[column], ys[row + 1] - ys[row]}};
            // Columns or rows squeezed to nothing by the shrinking are skipped.
            if (cell.size.width <= 0 || cell.size.height <= 0) {
                continue;
            }
            // vs falls as the row rises, so the next entry is the cell's upper edge and is passed
            // as v0.
            drawQuad(picture, transform, cell, us[column], vs[row + 1], us[column + 1], vs[row],
                     color);
        }
    }
}

// The result points into texts_ and holds until endFrame drops the entry. Colour is not part of
// the key, because lines are rendered white and tinted when drawn. A failed line is not stored, so
// it is tried again at the next draw.
const SdlBackend::TextTexture* SdlBackend::textTexture(const std::string& text,
                                                       const std::string& fontName, int pixelSize) {
    std::string key = fontName;
    // The separator keeps the parts apart: font "A1" at size 2 and font "A" at size 12 would
    // otherwise begin alike.
    key += '\x1f';
    key += std::to_string(pixelSize);
    key += '\x1f';
    key += text;
    auto found = texts_.find(key);
    if (found == texts_.end()) {
        SDL_Surface* line = fonts_.renderLine(text, fontName, pixelSize);
        if (!line) {
            return nullptr;
        }
        TextTexture made;
        made.texture = SDL_CreateTextureFromSurface(renderer_, line);
        made.width = line->w;
        made.height = line->h;
        SDL_FreeSurface(line);
        if (!made.texture) {
            return nullptr;
        }
        SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
        found = texts_.emplace(std::move(key), made).first;
    }
    // Stamped on a cache hit as well as on a new entry; endFrame judges by this number.
    found->second.lastFrame = frame_;
    return &found->second;
}

void SdlBackend::drawText(const engine::TextLayout& text, const Affine& transform,
                          const Color4B& color, float opacity) {
    // Rendered at the size the text has on screen, so it stays sharp.
    const float nodeScale = std::hypot(transform.a, transform.b);
    // Taking the length of (a, b) leaves rotation out of the scale: a quarter turn with a 0 and b
    // 2 still counts as 2.
    const float pixelsPerUnit = view_.scale * nodeScale;
    // Written as a negation so that NaN is turned away along with zero, before the divisions
    // below.
    if (!(pixelsPerUnit > 0)) {
        return;
    }
    // Font size 16 at 1.5 pixels per unit is rendered at 24 pixels.
    const int pixelSize = SdlFonts::pixelSizeFor(text.fontSize * pixelsPerUnit);
    const SDL_Color vertex = vertexColor(color, opacity);
    for (const engine::TextLine& line : text.lines) {
        if (line.text.empty()) {
            continue;
        }
        const TextTexture* rendered = textTexture(line.text, text.fontName, pixelSize);
        if (!rendered) {
            continue;
        }
        // Back to design units, since drawQuad scales up again: 120 texels at 1.5 become 80 units,
        // which land on 120 pixels.
        const float width = static_cast<float>(rendered->width) / pixelsPerUnit;
        const float height = static_cast<float>(rendered->height) / pixelsPerUnit;
        // The line hangs from the top of its box, so a texture taller or shorter than the line
        // height differs at the bottom.
        const float top = line.origin.y + text.lineHeight;
        drawQuad(rendered->texture, transform, Rect{{line.origin.x, top - height}, {width, height}},
                 0, 0, 1, 1, vertex);
    }
}

void SdlBackend::fillRect(const Rect& rect, const Affine& transform, const Color4B& color,
                          float opacity) {
    drawQuad(nullptr, transform, rect, 0, 0, 1, 1, vertexColor(color, opacity));
}

// The rectangle is in world units, so only the view applies, with no node transform. It replaces
// the current clip, which stays on the stack for popClip.
void SdlBackend::pushClip(const Rect& worldRect) {
    const Vec2 topLeft =
        view_.toPixels(Vec2{worldRect.origin.x, worldRect.origin.y + worldRect.size.height});
    const Vec2 bottomRight =
        view_.toPixels(Vec2{worldRect.origin.x + worldRect.size.width, worldRect.origin.y});
    // Edges round outwards so partly covered pixels stay visible: 10.4 to 20.2 becomes 10 to 21, a
    // width of 11.
    const int left = static_cast<int>(std::floor(topLeft.x));
    const int top = static_cast<int>(std::floor(topLeft.y));
    const int right = static_cast<int>(std::ceil(bottomRight.x));
    const int bottom = static_cast<int>(std::ceil(bottomRight.y));
    const SDL_Rect pixels{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    clips_.push_back(pixels);
    SDL_RenderSetClipRect(renderer_, &pixels);
}

// Brings back the enclosing clip, or turns clipping off when none is left. A pop too many changes
// nothing on the stack.
void SdlBackend::popClip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
    SDL_RenderSetClipRect(renderer_, clips_.empty() ? nullptr : &clips_.back());
}

}  // namespace desktop
