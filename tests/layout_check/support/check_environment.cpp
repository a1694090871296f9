/*
 * Sets up the shared state that layout checks need and hands out the fonts and tables through
 * static accessors. These are valid only once SetUp() has run, and the fonts only until
 * TearDown().
 */
#include "layout_check/support/check_environment.h"

#include <filesystem>

#include "app/node_readers.h"
#include "desktop/sdl/desktop_platform.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/render/text_layout.h"

namespace layout_check {

namespace {

std::unique_ptr<desktop::SdlFonts> theFonts;
std::unique_ptr<Tables> theTables;
std::string scratch;

}  // namespace

void CheckEnvironment::SetUp() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(VANTREL_RESOURCE_DIR);
    files->addSearchPath(VANTREL_SOURCE_DIR "/tests/layout_check/data/");
    scratch = ::testing::TempDir() + "layout_check_store/";
    files->createDirectory(scratch);
    files->setWritablePath(scratch);
    engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
    theFonts = std::make_unique<desktop::SdlFonts>(desktop::findFontFiles());
    // The engine gets a plain pointer, while theFonts keeps ownership.
    engine::setTextMeasurer(theFonts.get());
    registerAppNodeReaders();
    theTables = std::make_unique<Tables>(
        readTables(VANTREL_SOURCE_DIR "/tests/layout_check/required",
                   VANTREL_SOURCE_DIR "/tests/layout_check/exceptions.tsv"));
}

void CheckEnvironment::TearDown() {
    // Cleared before the fonts are destroyed, so the engine is not left with a dangling pointer.
    engine::setTextMeasurer(nullptr);
    theFonts.reset();
    // With an error code, a failed removal does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

desktop::SdlFonts& CheckEnvironment::fonts() {
    return *theFonts;
}

const Tables& CheckEnvironment::tables() {
    return *theTables;
}

// Registered before main() runs the tests.
const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new CheckEnvironment());

}  // namespace layout_check
