#pragma once

#include <string>
#include <vector>

#include "desktop/app/radio_options.h"

// Everything the desktop has and a phone does not: the command line, the
// per-user folders of the XDG conventions, handing a file to the desktop's
// opener. The rest of the host builds unchanged where none of this exists.
namespace desktop {

struct Options {
    // Where the settings store (and so the tag log) lives; empty: the
    // per-user data directory.
    std::string dataDir;
    // Interface language to start with (a column of the language table);
    // 0: the one stored from the last session.
    int language = 0;
    // Window size in pixels; 0: the host's default.
    int width = 0;
    int height = 0;
    int scanners = 3;
    // Not empty: write the headless tour there instead of opening a window.
    std::string screenshotDir;
    // Not empty: import this animal list file once the app has started.
    std::string importFile;
    // Open every shared file with the desktop's opener.
    bool openShared = false;
    RadioOptions radio;
    bool help = false;
};

inline constexpr int kFirstLanguage = 1;
inline constexpr int kLastLanguage = 5;
inline constexpr int kMostScanners = 16;
inline constexpr int kSmallestSide = 240;
inline constexpr int kLargestSide = 4096;

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error;  // set when not ok, one line
};

// `args` without the program name. "--flag value" and "--flag=value" both work.
ParseResult parseCommandLine(const std::vector<std::string>& args);

// The --help text; `keys` lists the keys of the running app, one per line.
std::string usageText(const std::string& program, const std::string& keys);

// $XDG_DATA_HOME/vantrel, else ~/.local/share/vantrel; ends with "/".
std::string userDataDirectory();
// The user's download folder: XDG_DOWNLOAD_DIR from the environment or from
// user-dirs.dirs, else ~/Downloads. Empty when there is no home at all.
std::string downloadDirectory();

// Where the app's resources are: $VANTREL_RESOURCES when set, then the
// resources of the source tree this program was built from.
std::vector<std::string> resourceDirectories();

// True when an opener ("xdg-open") is on the PATH.
bool canOpenFiles();
// Hands `path` to the opener without waiting for it and without a shell;
// false when it could not be started.
bool openFile(const std::string& path);

}  // namespace desktop
