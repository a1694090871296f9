/*
 * Reads a picture's natural size from its bytes without decoding any pixels. A request goes to the
 * provider in force; the default one turns the name into a path, loads the file, tries the bytes
 * as PNG and then looks for an SVG tag. Sizes that were found are kept under the requested name,
 * so later requests for that name skip the file and don't notice that it has changed. Bytes that
 * fit neither format give no size.
 */
#include "engine/render/image_size.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <string_view>

#include "engine/file_utils.h"

namespace engine {

namespace {

std::optional<Size> pngSize(std::string_view bytes) {
    // None of these eight bytes is zero, so the view made from the literal covers the whole
    // signature.
    static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    // Signature, chunk length, "IHDR", width, height.
    if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    // The last read starts at 20 and ends at byte 23, which is why fewer than 24 bytes are refused
    // above.
    auto be32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // Without the unsigned cast a byte of 0x80 or more could sign-extend and overwrite the
            // higher bits. Bytes 00 00 01 2C give 300.
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    const std::uint32_t width = be32(16);
    const std::uint32_t height = be32(20);
    // Up to 2^24 a float holds every whole number exactly, so the casts below lose nothing.
    if (width == 0 || height == 0 || width > (1u << 24) || height > (1u << 24)) {
        return std::nullopt;
    }
    return Size{static_cast<float>(width), static_cast<float>(height)};
}

// A leading number of an attribute value ("48", "48px", "12.5").
std::optional<float> leadingNumber(std::string_view text) {
    // from_chars doesn't skip leading blanks itself.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value > 0) so that a parsed NaN is refused along with zero and negative
    // numbers.
    if (error != std::errc() || end == text.data() || !(value > 0)) {
        return std::nullopt;
    }
    // "12.5px" leaves "px" and passes; "50%" leaves "%" and is refused.
    const std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
    if (!unit.empty() && unit != "px") {
        return std::nullopt;  // relative and physical units have no pixel size
    }
    return value;
}

// Returns a view into the tag, valid as long as the tag's text is.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos;
         at = tag.find(name, at + 1)) {
        // Blank space must come before the name, so the "width" inside "stroke-width" is passed
        // over and the search goes on.
        const bool startsName = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' ||
                                           tag[at - 1] == '\t' || tag[at - 1] == '\r');
        std::size_t i = at + name.size();
        while (i < tag.size() && tag[i] == ' ') {
            ++i;
        }
        if (!startsName || i + 1 >= tag.size() || tag[i] != '=') {
            continue;
        }
        ++i;
        while (i < tag.size() && tag[i] == ' ') {
            ++i;
        }
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
            continue;
        }
        const char quote = tag[i];
        const std::size_t end = tag.find(quote, i + 1);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        return tag.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

std::optional<Size> svgSize(std::string_view text) {
    const std::size_t open = text.find("<svg");
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t close = text.find('>', open);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view tag = text.substr(open, close - open);
    const auto width = attribute(tag, "width");
    const auto height = attribute(tag, "height");
    // Both must be usable, or the viewBox decides: width="100%" height="100%" viewBox="0 0 64 32"
    // gives 64 by 32.
    if (width && height) {
        const auto w = leadingNumber(*width);
        const auto h = leadingNumber(*height);
        if (w && h) {
            return Size{*w, *h};
        }
    }
    if (const auto box = attribute(tag, "viewBox")) {
        // "minX minY width height", separated by spaces or commas.
        float values[4] = {};
        std::string_view rest = *box;
        for (float& value : values) {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == ',')) {
                rest.remove_prefix(1);
            }
            const auto [end, error] =
                std::from_chars(rest.data(), rest.data() + rest.size(), value);
            if (error != std::errc()) {
                return std::nullopt;
            }
            rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        }
        // The first two numbers are parsed just to reach the size; they don't affect it.
        if (values[2] > 0 && values[3] > 0) {
            return Size{values[2], values[3]};
        }
    }
    return std::nullopt;
}

class FileImageSizes : public ImageSizeProvider {
  public:
    std::optional<Size> imageSize(const std::string& image) override {
        auto found = sizes_.find(image);
        if (found != sizes_.end()) {
            return found->second;
        }
        FileUtils* files = FileUtils::getInstance();
        const std::string path = image.empty() ? "" : files->fullPathForFilename(image);
        std::optional<Size> size;
        if (!path.empty()) {
            size = readImageSize(files->getStringFromFile(path));
        }
        // Only found pictures are remembered: a missing one may be added later.
        if (size) {
            sizes_.emplace(image, size);
        }
        return size;
    }

  private:
    std::map<std::string, std::optional<Size>, std::less<>> sizes_;
};

ImageSizeProvider* current = nullptr;

}  // namespace

std::optional<Size> readImageSize(const std::string& bytes) {
    // PNG goes first because its signature is a strict test, while the SVG search accepts a tag
    // anywhere in the bytes, such as after an XML declaration.
    if (auto size = pngSize(bytes)) {
        return size;
    }
    return svgSize(bytes);
}

ImageSizeProvider& imageSizeProvider() {
    // Built on the first call and kept, so its remembered sizes survive a spell with another
    // provider.
    static FileImageSizes files;
    return current ? *current : files;
}

void setImageSizeProvider(ImageSizeProvider* provider) {
    current = provider;
}

}  // namespace engine
