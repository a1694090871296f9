#include "desktop/sdl/desktop_platform.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <initializer_list>

namespace desktop {

namespace {

// The file of the first family installed; fontconfig would otherwise hand
// back its best guess of any face, so the family it matched must be one we
// asked for.
std::string findFont(FcConfig* config, std::initializer_list<const char*> families,
                     bool bold = false) {
    for (const char* family : families) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        std::string file;
        if (match) {
            FcChar8* matchedFamily = nullptr;
            FcChar8* path = nullptr;
            int weight = 0;
            const bool sameFamily =
                FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(matchedFamily), family) == 0;
            // A family without a bold face matches a bold request with its
            // regular face marked for emboldening: that is no bold face.
            FcBool embolden = FcFalse;
            const bool synthetic =
                FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch &&
                embolden == FcTrue;
            const bool weightFits =
                FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                (weight >= FC_WEIGHT_BOLD) == bold && !synthetic;
            if (sameFamily && weightFits &&
                FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
                file = reinterpret_cast<const char*>(path);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        if (!file.empty()) {
            return file;
        }
    }
    return "";
}

}  // namespace

FontFiles findFontFiles() {
    FontFiles files;
    if (!FcInit()) {
        return files;
    }
    FcConfig* config = FcConfigGetCurrent();
    files.sans = findFont(config, {"DejaVu Sans"});
    files.sansBold = findFont(config, {"DejaVu Sans"}, true);
    files.mono = findFont(config, {"DejaVu Sans Mono"});
    // The bold face must be of the family the regular one is from, or bold
    // and regular Chinese would look like two different fonts.
    for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"}) {
        files.cjk = findFont(config, {family});
        if (!files.cjk.empty()) {
            files.cjkBold = findFont(config, {family}, true);
            break;
        }
    }
    // The files are found once; leave nothing of fontconfig behind.
    FcFini();
    return files;
}

}  // namespace desktop
