/*
 * Holds the one desktop session of the test program and steps its frames. The object registered at
 * the end is a global googletest environment, so SetUp runs before the first test and TearDown
 * after the last. The static accessors hand out the file's variables, and session() may be used
 * only once SetUp has created the session.
 */
#include "desktop_app/support/session_environment.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "desktop/app/desktop_session.h"
#include "engine/settings_store.h"

namespace desktop_test {

namespace {

std::unique_ptr<desktop::DesktopSession> theSession;
bool wasStarted = false;
std::string theDataDir;
std::vector<std::string> lines;

}  // namespace

void SessionEnvironment::SetUp() {
    std::string pattern = testing::TempDir() + "vantrel-session-XXXXXX";
    // mkdtemp replaces the X's in place, hence the string's own buffer. On failure wasStarted
    // stays false, which the fixture checks before touching the session.
    if (mkdtemp(pattern.data()) == nullptr)
        return;
    theDataDir = pattern + "/";
    // Shares land inside the temp dir, not in the user's downloads.
    setenv("XDG_DOWNLOAD_DIR", (theDataDir + "Downloads").c_str(), 1);
    desktop::DesktopSession::Settings settings;
    settings.options.dataDir = theDataDir;
    settings.options.language = 3;
    settings.framePixels = {720, 1280};
    settings.resourcePaths = {VANTREL_RESOURCE_DIR};
    settings.tell = [](const std::string& line) { lines.push_back(line); };
    theSession = std::make_unique<desktop::DesktopSession>(settings);
    wasStarted = theSession->start();
}

void SessionEnvironment::TearDown() {
    // Before the bridge's own statics go at exit.
    theSession.reset();
    // The order matters: first the session, then the store, and last the directory that holds its
    // settings.db.
    engine::SettingsStore::resetInstance();
    if (!theDataDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(theDataDir, ignored);
    }
}

desktop::DesktopSession& SessionEnvironment::session() {
    return *theSession;
}

bool SessionEnvironment::started() {
    return wasStarted;
}

const std::string& SessionEnvironment::dataDir() {
    return theDataDir;
}

std::vector<std::string>& SessionEnvironment::told() {
    return lines;
}

void SessionEnvironment::run(float seconds) {
    const float step = 1.0f / 30.0f;
    // run(1.0f) makes about 30 frames; zero or less makes none.
    for (float t = 0; t < seconds; t += step)
        theSession->frame(step);
}

}  // namespace desktop_test

// The initializer registers the environment before main runs; googletest owns the object and
// deletes it.
static ::testing::Environment* const sessionEnvironment =
    ::testing::AddGlobalTestEnvironment(new desktop_test::SessionEnvironment());
