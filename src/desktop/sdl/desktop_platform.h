#pragma once

#include <string>

// What only a desktop has. Everything else under sdl/ builds for any SDL
// platform; this file's twin on another platform finds its fonts its own way.
namespace desktop {

// Font files of the faces text is drawn with; "" for a face not installed.
struct FontFiles {
    std::string sans;  // Latin, the default face
    std::string sansBold;
    std::string mono;  // monospaced digits
    std::string cjk;   // Chinese glyphs the Latin faces lack
    // The bold face of the CJK family; "" when it has none (bold Chinese is
    // then drawn emboldened from the regular face).
    std::string cjkBold;
};

// Looks the faces up through fontconfig, never by a fixed path.
FontFiles findFontFiles();

}  // namespace desktop
