#pragma once

#include <cstdio>
#include <string>
#include <vector>

// `vantrel --export FILE`: the stored tag log written to a file, without a
// window, for scripts (a nightly export into farm software's import folder).
// The store is only read, so the command runs beside a running app.
namespace desktop {

// Exit statuses of the export; every one but kExportWritten comes with a
// one-line reason on stderr.
inline constexpr int kExportWritten = 0;
inline constexpr int kExportUsage = 2;
inline constexpr int kExportNoTags = 3;
inline constexpr int kExportStoreUnreadable = 4;
inline constexpr int kExportFileExists = 5;
inline constexpr int kExportWriteFailed = 6;
inline constexpr int kExportNoSuchSession = 7;

struct ExportRequest {
    // Ends in ".csv" (the fixed CSV export) or ".xlsx" (the spreadsheet).
    std::string file;
    // Where the settings store lives; empty: the per-user data directory.
    std::string dataDir;
    // "YYYY-MM-DD": only tags read on that day or later; empty: all.
    std::string since;
    // A session's name: only tags read inside its time window (inside any
    // of them when several sessions share the name); empty: all.
    std::string session;
    bool force = false;
};

struct ExportParse {
    bool ok = false;
    ExportRequest request;
    std::string error;  // set when not ok, one line
};

// True when the command line asks for an export (it holds "--export").
bool isExportCommand(const std::vector<std::string>& args);

// `args` without the program name: --export FILE with --data-dir DIR,
// --since YYYY-MM-DD, --session NAME, --force; "--flag value" and "--flag=value" both work.
ExportParse parseExportCommandLine(const std::vector<std::string>& args);

// The export's part of --help, with the exit statuses.
std::string exportUsageText(const std::string& program);

// Runs the export; the exit status. A failure's reason goes to `err` as one
// line; nothing is written on success.
int runExport(const ExportRequest& request, std::FILE* err);

// Parse and run, as main() does for an export command line.
int exportMain(const std::vector<std::string>& args, std::FILE* err);

}  // namespace desktop
