/*
 * Checks that the titles of the listed buttons fit on one line in five languages, measured with
 * the real fonts and without a window. For each button it reads the width, font and size from the
 * layout file's JSON, finds the title's row in the language table, and compares each translation's
 * width with the room inside the button. It needs the resource folder and usable fonts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "desktop/sdl/desktop_platform.h"
#include "desktop/sdl/sdl_fonts.h"
#include "text/csv_reader.h"

namespace {

// The button named `name` anywhere in a layout file.
nlohmann::json findButton(const nlohmann::json& node, const std::string& name) {
    if (node.value("class", "") == "Button" && node.value("name", "") == name) {
        return node;
    }
    // Searches depth first, so the first match in file order wins if a name occurs twice. A null
    // result means the branch has no such button, and the search moves on to the next child.
    for (const nlohmann::json& child : node.value("children", nlohmann::json::array())) {
        nlohmann::json found = findButton(child, name);
        if (!found.is_null()) {
            return found;
        }
    }
    return nullptr;
}

// A button's title is one centred line: a title wider than the button runs
// off both of its edges. Every language's text must fit, with a little room.
TEST(ButtonTitles, FitTheirButtonsInEveryLanguage) {
    desktop::SdlFonts fonts(desktop::findFontFiles());
    ASSERT_TRUE(fonts.isUsable());
    CSVReader table;
    ASSERT_TRUE(table.openFile(VANTREL_RESOURCE_DIR "/CSV/Language/Language.csv"));
    struct Case {
        const char* layout;
        const char* button;
        const char* textId;
    };
    constexpr float kRoom = 8;  // each side, clear of the rounded ends
    for (const Case& c : {
             Case{"Settings/ListCheck.csb", "Btn_RangeToday", "ListCheck_Today"},
             Case{"Settings/ListCheck.csb", "Btn_RangeAll", "ListCheck_All"},
             Case{"Settings/ListCheck.csb", "Btn_ExportMissing", "ListCheck_Export"},
             Case{"Settings/ListCheck.csb", "Btn_EndCheck", "ListCheck_End"},
             Case{"Public/ExportChoice.csb", "Btn_ExportXlsx", "ExportChoice_Xlsx"},
             Case{"Public/ExportChoice.csb", "Btn_ExportCsv", "ExportChoice_Csv"},
             Case{"Public/ExportChoice.csb", "Btn_Cancel", "Cancel"},
         }) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.button);
        std::ifstream file(std::string(VANTREL_RESOURCE_DIR "/") + c.layout);
        const nlohmann::json layout = nlohmann::json::parse(file, nullptr, false);
        const nlohmann::json button = findButton(layout, c.button);
        ASSERT_TRUE(button.is_object());
        const float width = button.at("size").at(0).get<float>();
        const float fontSize = button.value("titleFontSize", 30.0f);
        const std::string fontName = button.value("titleFontName", "");
        // Column 0 holds the text ids and columns 1 to 5 the languages. A result of 0 or less is
        // taken as not found, and has to stop the test before the cast to unsigned.
        const int row = table.getRowsByColsAndValue(0, c.textId);
        ASSERT_GT(row, 0) << c.textId;
        for (unsigned language = 1; language <= 5; ++language) {
            const std::string& text = table.getData(static_cast<unsigned>(row), language);
            // A button 200 wide leaves 184 for its title.
            EXPECT_LE(fonts.lineWidth(text, fontName, fontSize), width - 2 * kRoom)
                << "language " << language << ": \"" << text << "\"";
        }
    }
}

}  // namespace
