/*
 * Turns the command line into one checked Options value, finds the per-user folders from
 * environment variables, and hands files to xdg-open. Parsing is a single pass from left to right
 * that stops at the first error; radio flags go to takeRadioFlag and are checked together at the
 * end. The folder functions read the environment afresh on each call and end a folder in a slash,
 * so a file name can be appended directly. openFile() asks canOpenFiles() first, because a failed
 * exec in its detached process cannot be reported back.
 */
#include "desktop/app/desktop_only.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace desktop {

namespace {

// An unset variable and an empty one both come back empty, so callers need one test for "not
// given".
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The whole text must be a number: "5x" stops before the end and fails, though `value` then
// already holds 5. "-1" passes, so ranges are the caller's business.
bool parseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

// Splits at the first x: "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" for the
// height and fails.
bool parseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find_first_of("xX");
    return x != std::string::npos && parseInt(text.substr(0, x), width) &&
           parseInt(text.substr(x + 1), height);
}

// Empty stays empty, so "no folder" does not turn into the root directory.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// The value of `key` in a user-dirs.dirs file: KEY="$HOME/Downloads".
std::string userDirFromFile(const std::string& file, const std::string& key,
                            const std::string& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // A prefix test at the start of the line, which passes over comments and other keys. The
        // first match decides, even when its value turns out unusable.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/ann", "$HOME/Downloads" loses its five leading characters and becomes
        // "/home/ann/Downloads".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // Only absolute paths count, as the XDG rules say.
        return !value.empty() && value.front() == '/' ? value : std::string();
    }
    return {};
}

}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    // The returned copy keeps the options read before the error, so `ok` has to be looked at
    // first.
    auto fail = [&](const std::string& error) {
        result.ok = false;
        result.error = error;
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool hasValue = false;
        // Splits only at the first '=', so "--data-dir=/a=b" gives the value "/a=b".
        if (const std::size_t eq = flag.find('=');
            flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            hasValue = true;
        }
        // Moves `i` past an argument it consumes. The next argument is taken even when it begins
        // with a dash, so "--scanners -1" reaches the range check.
        auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        // A flag with a value must be named here as well as in the chain below; otherwise
        // "--flag=value" is refused and a separate value is read as an option.
        const bool needsValue = flag == "--data-dir" || flag == "--lang" || flag == "--size" ||
                                flag == "--scanners" || flag == "--screenshots" ||
                                flag == "--import" || isRadioFlag(flag);
        if (needsValue && !takeValue())
            return fail(flag + " needs a value");
        if (!needsValue && hasValue)
            return fail(flag + " takes no value");

        // Any answer but NotOurs claims the flag, good value or bad; `error` tells the two apart.
        if (std::string error; takeRadioFlag(flag, value, o.radio, error) != RadioFlag::NotOurs) {
            if (!error.empty())
                return fail(error);
        } else if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--open-shared") {
            o.openShared = true;
        } else if (flag == "--data-dir" || flag == "--screenshots") {
            // An empty dataDir or screenshotDir means "not given" in Options, so accepting one
            // would silently drop the flag.
            if (value.empty())
                return fail(flag + " needs a directory");
            (flag == "--data-dir" ? o.dataDir : o.screenshotDir) = value;
        } else if (flag == "--import") {
            if (value.empty())
                return fail("--import needs a file");
            o.importFile = value;
        } else if (flag == "--lang") {
            // The range also keeps out 0, which Options reserves for the stored language.
            if (!parseInt(value, o.language) || o.language < kFirstLanguage ||
                o.language > kLastLanguage) {
                return fail("--lang takes a language number from " +
                            std::to_string(kFirstLanguage) + " to " +
                            std::to_string(kLastLanguage) + ", not \"" + value + "\"");
            }
        } else if (flag == "--size") {
            if (!parseSize(value, o.width, o.height) || o.width < kSmallestSide ||
                o.height < kSmallestSide || o.width > kLargestSide || o.height > kLargestSide) {
                return fail("--size takes WIDTHxHEIGHT in pixels, each " +
                            std::to_string(kSmallestSide) + " to " + std::to_string(kLargestSide) +
                            ", not \"" + value + "\"");
            }
        } else if (flag == "--scanners") {
            if (!parseInt(value, o.scanners) || o.scanners < 0 || o.scanners > kMostScanners) {
                return fail("--scanners takes a number from 0 to " + std::to_string(kMostScanners) +
                            ", not \"" + value + "\"");
            }
        } else {
            return fail("unknown option \"" + args[i] + "\" (try --help)");
        }
    }
    // Runs after the loop, so the radio options are complete whatever order the flags came in.
    if (std::string error; !checkRadioOptions(o.radio, error))
        return fail(error);
    result.ok = true;
    return result;
}

// The language list, the window size and the default of 3 scanners are plain text here and must
// change together with Options and DesktopSession::Settings.
std::string usageText(const std::string& program, const std::string& keys) {
    std::ostringstream out;
    out << "Usage: " << program << " [options]\n"
        << "\n"
        << "Vantrel on the desktop: the phone app in a window, with simulated scanners\n"
        << "in place of the radio (mouse = finger, wheel = scroll).\n"
        << "\n"
        << "Options:\n"
        << "  --help             this text\n"
        << "  --data-dir DIR     keep the settings and the tag log in DIR\n"
        << "                     (default " << userDataDirectory() << ")\n"
        << "  --lang N           start in interface language N (1 Chinese, 2 English,\n"
        << "                     3 German, 4 French, 5 Spanish); it stays chosen\n"
        << "  --size WxH         window size in pixels (default 450x800)\n"
        << "  --scanners N       simulated scanners nearby, 0 to " << kMostScanners
        << " (default 3)\n"
        << "  --screenshots DIR  no window: walk every page and dialog and write one\n"
        << "                     PNG per step into DIR\n"
        << "  --open-shared      open every exported CSV file with xdg-open\n"
        << "  --import FILE      import an animal list (CSV with electronic and visual\n"
        << "                     IDs) at start; dropping a file on the window does too\n"
        << radioUsageText() << "\n"
        << "Keys:\n"
        << keys;
    return out.str();
}

std::string userDataDirectory() {
    const std::string dataHome = environment("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/')
        return withSlash(dataHome) + "vantrel/";
    // With HOME "/home/ann" the result is "/home/ann/.local/share/vantrel/"; without HOME it is a
    // folder under the current directory, so the result is never empty.
    const std::string home = environment("HOME");
    if (home.empty())
        return "./vantrel-data/";
    return withSlash(home) + ".local/share/vantrel/";
}

std::string downloadDirectory() {
    const std::string home = environment("HOME");
    std::string dir = environment("XDG_DOWNLOAD_DIR");
    // A relative value counts as unset, and the answer from the file replaces it even when that
    // answer is empty; the home fallback below then applies.
    if (dir.empty() || dir.front() != '/') {
        std::string config = environment("XDG_CONFIG_HOME");
        if (config.empty() || config.front() != '/')
            config = home.empty() ? std::string() : withSlash(home) + ".config";
        dir = config.empty()
                  ? std::string()
                  : userDirFromFile(withSlash(config) + "user-dirs.dirs", "XDG_DOWNLOAD_DIR", home);
    }
    if (dir.empty() && !home.empty())
        dir = withSlash(home) + "Downloads";
    return dir.empty() ? std::string() : withSlash(dir);
}

std::vector<std::string> resourceDirectories() {
    std::vector<std::string> dirs;
    const std::string given = environment("VANTREL_RESOURCES");
    if (!given.empty())
        dirs.push_back(withSlash(given));
    dirs.push_back(withSlash(VANTREL_RESOURCE_DIR));
    return dirs;
}

bool canOpenFiles() {
    std::istringstream path(environment("PATH"));
    std::string dir;
    while (std::getline(path, dir, ':')) {
        // Empty PATH entries are skipped rather than read as the current directory.
        if (!dir.empty() && access((withSlash(dir) + "xdg-open").c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

bool openFile(const std::string& path) {
    if (!canOpenFiles())
        return false;
    // Twice forked, so the opener never becomes a zombie of ours and we do
    // not wait for the viewer it starts. The path is one argument: no shell.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (fork() == 0) {
            // Detaches the opener from our terminal, so neither it nor a viewer that inherits
            // these streams reads or prints there.
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDIN_FILENO);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()),
                                  nullptr};
            execvp("xdg-open", argv);
            // Reached only when the exec failed. _exit() skips the exit handlers and stdio buffers
            // copied from the parent, which would otherwise run or be written twice.
            _exit(127);
        }
        // Ending at once orphans the opener, so the system's reaper collects it instead of us.
        _exit(0);
    }
    int status = 0;
    // A short wait, since the middle process ends right after its fork. The status is that
    // process's, not the opener's.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace desktop
