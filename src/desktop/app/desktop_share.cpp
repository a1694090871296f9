/*
 * Copies a shared file into the configured folder under the first free name and tells the user how
 * it went. The constructor registers a host method whose calls end up in share(), which C++ code
 * can also call directly for the path of the copy. Each way out of share() passes through tell()
 * for a line of text and report() for the optional notice. The flag behind alive_ links the object
 * to its registered callback, and the destructor clears it before removing the method.
 */
#include "desktop/app/desktop_share.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "desktop/app/desktop_only.h"
#include "engine/java/inprocess_host.h"
#include "pages/memory/share_file.h"

namespace desktop {

namespace fs = std::filesystem;
namespace java = engine::java;

namespace {

// "name.csv", then "name (2).csv", "name (3).csv", ...
fs::path candidate(const fs::path& dir, const fs::path& name, int n) {
    if (n == 1)
        return dir / name;
    return dir /
           (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
}

}  // namespace

DesktopShare::DesktopShare(Settings settings) : settings_(std::move(settings)) {
    // The callback holds only a weak reference, so it doesn't prolong the flag's life, and it
    // tests the flag before touching `this`.
    std::weak_ptr<bool> alive = alive_;
    java::inprocess::hostClass(ShareFile::kMainActivityClass)
        .staticMethod(ShareFile::kShareMethod, ShareFile::kShareSignature,
                      [this, alive](const std::vector<java::Value>& args) {
                          if (const auto living = alive.lock(); living && *living)
                              share(java::asString(args.at(0)));
                          return java::Value{};
                      });
}

DesktopShare::~DesktopShare() {
    *alive_ = false;
    java::inprocess::hostClass(ShareFile::kMainActivityClass)
        .remove(ShareFile::kShareMethod, ShareFile::kShareSignature);
}

void DesktopShare::tell(const std::string& line) const {
    if (settings_.tell) {
        settings_.tell(line);
    } else {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

void DesktopShare::report(const std::string& name, bool saved) const {
    if (settings_.done)
        settings_.done(name, settings_.directory, saved);
}

std::string DesktopShare::share(const std::string& path) {
    // Counts attempts, so a share that fails below is included too.
    ++shares_;
    std::error_code error;
    const fs::path source(path);
    const fs::path name = source.filename();
    // The name test comes first because "/tmp/" has an empty filename and ".." names a folder;
    // neither could name a copy.
    if (name.empty() || name == "." || name == ".." || !fs::is_regular_file(source, error)) {
        tell("Share: there is no file at " + path);
        report(name.empty() ? path : name.string(), false);
        return {};
    }
    if (settings_.directory.empty()) {
        tell("Share: no download folder (HOME is not set); the file stays at " + path);
        report(name.string(), false);
        return {};
    }
    const fs::path dir(settings_.directory);
    fs::create_directories(dir, error);
    // Tries the plain name and then suffixes (2) to (999) before giving up.
    for (int n = 1; n < 1000; ++n) {
        const fs::path target = candidate(dir, name, n);
        // Never over an existing file: copy_file refuses one.
        if (fs::exists(target, error))
            continue;
        // With copy_options::none a target created since the exists() test makes the copy fail
        // instead of being overwritten.
        if (!fs::copy_file(source, target, fs::copy_options::none, error)) {
            tell("Share: could not copy " + path + " to " + target.string() + ": " +
                 error.message());
            report(name.string(), false);
            return {};
        }
        tell("Shared " + name.string() + ": saved as " + target.string());
        report(target.filename().string(), true);
        // The copy is already reported as saved, so a failed opening adds a line but leaves the
        // result unchanged.
        if (settings_.open) {
            const bool opened =
                settings_.opener ? settings_.opener(target.string()) : openFile(target.string());
            if (!opened)
                tell("Share: xdg-open is not available to open it");
        }
        return target.string();
    }
    tell("Share: " + dir.string() + " already holds too many copies of " + name.string());
    report(name.string(), false);
    return {};
}

}  // namespace desktop
