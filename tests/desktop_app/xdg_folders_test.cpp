/*
 * Checks how the download folder, the data folder and the file opener are chosen from environment
 * variables and the user-dirs file. Each test gets a fresh temp directory as its home, and
 * Environment points the variables there and restores them when it goes out of scope. The opener
 * test puts a small script on the PATH and reads back through a named pipe what the script was
 * called with.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "desktop/app/desktop_only.h"

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts them back afterwards.
class Environment {
  public:
    void set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first change of a name saves the old value. DataFolder sets XDG_DATA_HOME three
        // times, and the value from before the test is still the one restored.
        if (!saved_.count(name)) {
            const char* old = getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                // A variable that was not set before is removed again, which differs from leaving
                // it set to an empty string.
                unsetenv(name.c_str());
            }
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class XdgFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp fills in the X's in place.
        char pattern[] = "/tmp/vantrel-xdg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        fs::create_directories(home / ".config");
    }
    void TearDown() override { fs::remove_all(home); }
    void userDirs(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the code under test reads it.
        std::ofstream(home / ".config" / "user-dirs.dirs") << text;
    }
    fs::path home;
};

TEST_F(XdgFolders, DownloadFolder) {
    struct Case {
        const char* what;
        std::optional<std::string> downloadEnv;
        std::string userDirsFile;
        bool withHome;
        std::string expected;  // "~" stands for the home
    };
    const Case cases[] = {
        {"the environment first", "/srv/dl", "XDG_DOWNLOAD_DIR=\"$HOME/Elsewhere\"\n", true,
         "/srv/dl/"},
        {"a relative environment value is ignored", "dl", "", true, "~/Downloads/"},
        {"the user-dirs file, $HOME expanded", std::nullopt,
         "# "
         "comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
         true, "~/Téléchargements/"},
        {"an absolute path in the file", std::nullopt, "XDG_DOWNLOAD_DIR=\"/data/in\"\n", true,
         "/data/in/"},
        {"a relative path in the file is ignored", std::nullopt, "XDG_DOWNLOAD_DIR=\"in\"\n", true,
         "~/Downloads/"},
        {"no file", std::nullopt, "", true, "~/Downloads/"},
        {"no home at all", std::nullopt, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the variables are restored before the next case sets its
        // own.
        Environment env;
        env.set("XDG_DOWNLOAD_DIR", c.downloadEnv);
        // Unset so that the lookup falls back to .config in the home, where userDirs() writes.
        env.set("XDG_CONFIG_HOME", std::nullopt);
        env.set("HOME", c.withHome ? std::optional<std::string>(home.string()) : std::nullopt);
        // Clears what an earlier case wrote; a missing file is no error here.
        fs::remove(home / ".config" / "user-dirs.dirs");
        if (!c.userDirsFile.empty())
            userDirs(c.userDirsFile);
        // With the home /tmp/vantrel-xdg-abc, "~/Downloads/" becomes
        // "/tmp/vantrel-xdg-abc/Downloads/". The empty string of the case without a home stays
        // empty and must not be indexed.
        std::string expected = c.expected;
        if (!expected.empty() && expected[0] == '~')
            expected = home.string() + expected.substr(1);
        EXPECT_EQ(desktop::downloadDirectory(), expected);
    }
}

TEST_F(XdgFolders, DataFolder) {
    Environment env;
    env.set("HOME", home.string());
    env.set("XDG_DATA_HOME", "/var/lib/me");
    EXPECT_EQ(desktop::userDataDirectory(), "/var/lib/me/vantrel/");
    // A relative value counts as not set: the result is the same as after the unset below.
    env.set("XDG_DATA_HOME", "relative");
    EXPECT_EQ(desktop::userDataDirectory(), home.string() + "/.local/share/vantrel/");
    env.set("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(desktop::userDataDirectory(), home.string() + "/.local/share/vantrel/");
}

TEST_F(XdgFolders, OpenerIsFoundOnThePathOnly) {
    Environment env;
    fs::create_directories(home / "bin");
    // The PATH is this one empty directory, so an xdg-open installed on the machine cannot be
    // found.
    env.set("PATH", (home / "bin").string());
    EXPECT_FALSE(desktop::canOpenFiles());
    EXPECT_FALSE(desktop::openFile("/etc/hostname"));
    // A stand-in opener that writes its one argument into a pipe.
    const fs::path pipe = home / "opened";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // O_NONBLOCK lets the open return though no writer exists yet. With the reader already there,
    // the script's own open for writing does not block either.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const fs::path opener = home / "bin" / "xdg-open";
    // With the PATH cut down to bin, the script names its shell by full path and relies on the
    // shell's own printf.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << pipe.string() << "\"\n";
    // A newly written file is not executable, and the opener has to be.
    fs::permissions(opener, fs::perms::owner_all);
    EXPECT_TRUE(desktop::canOpenFiles());
    // A shell would split this name at the spaces and act on the ";" and "$(y)", so it arrives
    // whole only if no shell parses it on the way.
    const std::string tricky = (home / "a file; rm -rf x $(y).csv").string();
    EXPECT_TRUE(desktop::openFile(tricky));
    // The opener runs detached: wait for what it writes (or give up).
    std::string got;
    pollfd ready{reader, POLLIN, 0};
    // Each wait lasts at most 10 s. The loop ends on a timeout, on a hang-up with nothing left to
    // read, or when read returns 0 at the end of the data.
    while (poll(&ready, 1, 10000) > 0 && (ready.revents & POLLIN) != 0) {
        char buffer[512];
        const ssize_t n = read(reader, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    close(reader);
    EXPECT_EQ(got, tricky) << "the path reaches the opener as one argument, untouched";
}

}  // namespace
