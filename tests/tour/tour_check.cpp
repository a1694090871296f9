// Reads back the PNGs of a screenshot tour: tour_check DIR WIDTH HEIGHT.
// Exits 1, saying why, unless every expected step's picture exists, has the
// window's size, is not one flat colour, and differs from the picture
// before it where the step changes the screen.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Expected {
    const char* file;
    // Setting this to false exempts a step from the comparison with the picture before it; the
    // size and flat colour checks still apply.
    bool changesScreen;
};

// The tour's steps that must be there, in order.
const Expected kSteps[] = {
    {"01-log-empty.png", true},
    {"02-log-export-no-data.png", true},
    {"03-scanners-scanning.png", true},
    {"04-scanners-connected.png", true},
    {"05-memory-downloading.png", true},
    {"06-memory-downloaded.png", true},
    {"07-memory-delete-choice.png", true},
    {"08-log-with-rows.png", true},
    {"09-log-selection.png", true},
    {"10-log-delete-confirmation.png", true},
    {"11-low-battery.png", true},
    {"12-memory-full.png", true},
    {"13-settings.png", true},
    {"14-information.png", true},
    {"15-switch-off-input.png", true},
    {"16-switch-off-busy.png", true},
    {"17-result-success.png", true},
    {"18-result-failure.png", true},
    {"19-not-connected.png", true},
    {"20-language.png", true},
    {"21-faq.png", true},
    {"22-keys-overlay.png", true},
    {"23-log-export-choice.png", true},
    {"24-list-import-report.png", true},
    {"25-list-check.png", true},
    {"26-log-not-on-list.png", true},
    {"27-log-visual-ids.png", true},
    {"28-settings-animal-lists.png", true},
    {"29-list-remove-confirm.png", true},
    {"30-log-new-rows-pill.png", true},
    {"31-settings-log-tools.png", true},
    {"32-log-repeat-alert.png", true},
    {"33-log-repeat-marked.png", true},
    {"34-log-fever-read.png", true},
    {"35-log-filtered.png", true},
    {"36-log-filter-chips.png", true},
    {"37-settings-sessions.png", true},
    {"38-log-session-running.png", true},
    {"39-settings-sessions-list.png", true},
    {"40-scanners-disconnected-toast.png", true},
    {"41-scanners-connecting.png", true},
    {"42-memory-erasing.png", true},
    {"43-memory-empty.png", true},
    {"44-log-export-saved.png", true},
    {"45-scanners-searching.png", true},
    {"46-scanners-none-found.png", true},
    {"47-list-check-session.png", true},
};

// Pixels are stored row after row, four bytes each with no padding, so the comparisons can step
// through the buffer by four.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// Brings any format the PNG was stored in to RGBA bytes. The picture is filled only after both the
// load and the conversion have succeeded, and false covers a failure of either.
bool load(const std::string& path, Picture& picture) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw == nullptr)
        return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion returns a separate surface, so the source is released at once, ahead of the
    // null check, and does not leak when the conversion fails.
    SDL_FreeSurface(raw);
    if (rgba == nullptr)
        return false;
    picture.width = rgba->w;
    picture.height = rgba->h;
    // The cast comes first so that the whole product is computed as size_t. An 800 by 480 picture
    // needs 1,536,000 bytes.
    picture.rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        // SDL may pad each surface row, making pitch larger than width times four. Copying row by
        // row leaves the padding out, which would otherwise be compared as if it were pixels.
        std::memcpy(
            picture.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
            static_cast<unsigned char*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
            static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return true;
}

// Compares every later pixel with the first, alpha included, and stops at the first difference. A
// picture of one pixel or none counts as flat.
bool flat(const Picture& p) {
    for (std::size_t i = 4; i < p.rgba.size(); i += 4) {
        if (std::memcmp(&p.rgba[i], &p.rgba[0], 4) != 0)
            return false;
    }
    return true;
}

// Pixels that differ between two pictures of one size.
std::size_t differing(const Picture& a, const Picture& b) {
    std::size_t count = 0;
    // The index runs over the first picture and is used on both, so the caller must make sure the
    // buffers have equal length.
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        count += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0 ? 1 : 0;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tour_check DIR WIDTH HEIGHT\n");
        // Wrong usage has its own exit code, distinct from the 1 given for failed pictures.
        return 2;
    }
    const std::string dir = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    IMG_Init(IMG_INIT_PNG);
    int failures = 0;
    // Counts the failure and lets the loop go on, so a single run reports all the steps that fail.
    auto fail = [&](const std::string& file, const std::string& why) {
        std::printf("FAILED %s: %s\n", file.c_str(), why.c_str());
        ++failures;
    };
    Picture previous;
    for (const Expected& step : kSteps) {
        Picture picture;
        if (!load(dir + "/" + step.file, picture)) {
            fail(step.file, "missing or unreadable");
            // The earlier picture is kept here: if step 05 is missing, step 06 is compared with
            // step 04.
            continue;
        }
        // The checks form one chain, so a step reports at most one reason. The comparison comes
        // last and is skipped while no picture has been loaded yet or when the buffer sizes
        // differ, which keeps differing() within bounds.
        if (picture.width != width || picture.height != height) {
            fail(step.file, "is " + std::to_string(picture.width) + "x" +
                                std::to_string(picture.height) + ", not the window's " +
                                std::to_string(width) + "x" + std::to_string(height));
        } else if (flat(picture)) {
            fail(step.file, "is one flat colour");
        } else if (step.changesScreen && !previous.rgba.empty() &&
                   previous.rgba.size() == picture.rgba.size() &&
                   differing(previous, picture) == 0) {
            fail(step.file, "is the same as the step before");
        } else {
            std::printf("ok %s\n", step.file);
        }
        // Done after the checks and whatever their outcome, so a picture with the wrong size or a
        // flat colour still becomes the one the next step is compared with. The move avoids
        // copying the pixels, and picture is created anew on the next pass.
        previous = std::move(picture);
    }
    IMG_Quit();
    return failures == 0 ? 0 : 1;
}
