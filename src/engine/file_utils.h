#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Resource look-up and the app's writable directory.
class FileUtils {
  public:
    static FileUtils* getInstance();

    // Resource search paths, searched in order; relative names are resolved
    // against them.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // Full path of a resource file, or "" when no search path holds it. An
    // absolute path to an existing file is returned as it is.
    std::string fullPathForFilename(const std::string& filename) const;

    // Whole file (found as by `fullPathForFilename`) as bytes; empty when
    // missing or unreadable.
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Ends with "/". Defaults to the per-user data directory on desktop
    // ($XDG_DATA_HOME/vantrel or ~/.local/share/vantrel). Not created here.
    std::string getWritablePath() const;
    // An empty path restores the default.
    void setWritablePath(const std::string& path);

    // Relative names are looked up through the search paths, like resources.
    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    // The rest take paths as they are (absolute, or relative to the current
    // directory). Creates the directory and its missing parents; true when
    // it exists afterwards.
    bool createDirectory(const std::string& path) const;
    // Removes a file (not a directory); false when there was none.
    [[nodiscard]] bool removeFile(const std::string& path) const;
    // Replaces the file's content atomically: temp file, fsync, rename. A
    // reader sees either the old content or the new, never a mix. The
    // directory must exist.
    [[nodiscard]] bool writeDataToFile(const unsigned char* bytes, std::size_t length,
                                       const std::string& path) const;
    [[nodiscard]] bool writeStringToFile(const std::string& text, const std::string& path) const;
    // The last write above failed for want of room (disk or quota full).
    bool lastWriteHadNoRoom() const { return lastWriteNoRoom_; }
    // Removes the temp files that interrupted replaces left in `directory`
    // (only this app's own names, and none of a process still running);
    // returns how many were removed.
    int removeLeftoverTempFiles(const std::string& directory) const;

  private:
    FileUtils();
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    mutable bool lastWriteNoRoom_ = false;
};

}  // namespace engine
