/*
 * Runs the command-line export from raw arguments to an exit status. exportMain answers --help or
 * hands the parsed request to runExport, which reads the log and the sessions from the store in
 * one call, narrows the tags by day and by session, and passes a Writer for the chosen format to
 * export_file::writeAside. Cheap refusals, such as a bad file ending or an existing target, come
 * before the store is opened. Each failure prints one line through fail() and returns its own
 * status, while a successful export prints nothing.
 */
#include "desktop/app/export_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <tuple>
#include <utility>

#include "desktop/app/desktop_only.h"
#include "desktop/app/export_file.h"
#include "desktop/app/session_keys.h"
#include "engine/file_utils.h"
#include "engine/store/read_only.h"
#include "pages/log/read_time.h"
#include "pages/log/session_store.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/xlsx_export.h"

namespace desktop {

namespace {

// The settings store's file in its data directory, as the app names it.
constexpr const char* kStoreFileName = "settings.db";

enum class Format { Csv, Xlsx };

struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
    // Compares year, then month, then day, so 2024-12-31 sorts before 2025-01-01 although its
    // month and day are larger.
    bool operator<(const Day& other) const {
        return std::tie(year, month, day) < std::tie(other.year, other.month, other.day);
    }
};

// Compares from the last character backwards and lowers only `text`, so `tail` must be given in
// lower case: "TAGS.CSV" matches ".csv", but nothing would match ".CSV".
bool endsWith(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) {
        return false;
    }
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// `format` is assigned only on a match; on false it keeps the caller's value.
bool formatOf(const std::string& file, Format& format) {
    if (endsWith(file, ".csv")) {
        format = Format::Csv;
        return true;
    }
    if (endsWith(file, ".xlsx")) {
        format = Format::Xlsx;
        return true;
    }
    return false;
}

// `month` must be 1 to 12, since it indexes the table directly. By the leap rule February has 29
// days in 2000 and 2024 but 28 in 1900.
int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "YYYY-MM-DD", a real day, and nothing else.
bool parseDay(const std::string& text, Day& day) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    // std::stoi would throw on a part without leading digits and would accept signs or spaces, so
    // each digit position is checked before the conversion.
    for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (std::isdigit(static_cast<unsigned char>(text[at])) == 0) {
            return false;
        }
    }
    // The fields are filled before the range check, so `day` is meaningful only when the result is
    // true: "2023-02-29" stores 29 and then fails against 28. The month is tested ahead of
    // daysIn(), which depends on it.
    day.year = std::stoi(text.substr(0, 4));
    day.month = std::stoi(text.substr(5, 2));
    day.day = std::stoi(text.substr(8, 2));
    return day.month >= 1 && day.month <= 12 && day.day >= 1 &&
           day.day <= daysIn(day.year, day.month);
}

Day dayOf(const TagData& tag) {
    // Tags carry two-digit years of this century.
    return {2000 + tag.year, tag.month, tag.day};
}

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// An empty string stays empty, because adding a slash would turn it into the root folder.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

// The sessions called `name`; several sessions may share a name (a
// weighing every week), and an export of that name takes them all.
std::vector<LogSession> sessionsNamed(const std::vector<LogSession>& sessions,
                                      const std::string& name) {
    std::vector<LogSession> named;
    std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(named),
                 [&name](const LogSession& session) { return session.name == name; });
    return named;
}

// A session covers its start second but not its end: with start 100 and until() 200, a tag at 100
// is inside and one at 200 is not. One matching session is enough.
bool insideAny(const std::vector<LogSession>& sessions, const TagData& tag) {
    const std::int64_t at = read_time::secondsOf(tag);
    return std::any_of(sessions.begin(), sessions.end(), [at](const LogSession& session) {
        return at >= session.start && at < session.until();
    });
}

// One line naming the sessions there are, so a mistyped name is easy to mend.
std::string unknownSessionText(const std::string& name, const std::vector<LogSession>& sessions) {
    std::string text = "no session named \"" + name + "\" in the tag store";
    if (sessions.empty()) {
        return text + "; it keeps no sessions";
    }
    std::vector<std::string> names;
    for (const LogSession& session : sessions) {
        // Repeated names are listed once, in the order they first appear in the store.
        if (std::find(names.begin(), names.end(), session.name) == names.end()) {
            names.push_back(session.name);
        }
    }
    text += "; its sessions: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i > 0 ? ", \"" : "\"") + names[i] + "\"";
    }
    return text;
}

// Names the filters that were in force, for example: no tags in session "Weekly" since 2025-03-10.
std::string noTagsText(const ExportRequest& request) {
    std::string text = "no tags";
    if (!request.session.empty()) {
        text += " in session \"" + request.session + "\"";
    }
    if (!request.since.empty()) {
        text += " since " + request.since;
    }
    return text;
}

void fail(std::FILE* err, const std::string& line) {
    std::fprintf(err, "vantrel: %s\n", line.c_str());
}

std::string csvText(const std::vector<TagData>& tags) {
    // The search paths belong to the shared FileUtils instance, and they are set before the header
    // and the rows are built.
    engine::FileUtils::getInstance()->setSearchPaths(resourceDirectories());
    std::string text = csv_export::logHeader();
    for (const TagData& tag : tags) {
        text += csv_export::rowForTag(tag);
    }
    return text;
}

// The spreadsheet library reports its errors on stderr itself, over
// several lines; a script gets the one line of ours instead.
class QuietStderr {
  public:
    QuietStderr() : saved_(::dup(STDERR_FILENO)) {
        // Flushed before the switch, so text already buffered still reaches the real stderr.
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If /dev/null cannot be opened, stderr simply stays where it was.
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~QuietStderr() {
        // Flushed while the descriptor still points at /dev/null; after the restore, the library's
        // buffered lines would reach the user.
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

// The returned Writer owns its tags, so it does not depend on the caller's vector.
export_file::Writer xlsxWriter(std::vector<TagData> tags) {
    return [tags = std::move(tags)](const std::string& temp, std::string& reason) {
        // Cleared first so that an error left by an earlier call is not given as the reason; if it
        // is still 0 after a failure, the general text is used.
        errno = 0;
        bool written = false;
        {
            // The inner block limits the silence to the library call, so stderr is back before
            // runExport prints its own line.
            const QuietStderr quiet;
            written = xlsx_export::writeTags(temp, tags);
        }
        if (written) {
            return true;
        }
        reason = errno != 0 ? std::strerror(errno) : "the spreadsheet could not be written whole";
        return false;
    };
}

}  // namespace

bool isExportCommand(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) {
        // The rfind call tests for a prefix, so "--export=a.csv" counts but "--exported" does not.
        return arg == "--export" || arg.rfind("--export=", 0) == 0;
    });
}

ExportParse parseExportCommandLine(const std::vector<std::string>& args) {
    ExportParse result;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits, so "--session=a=b" gives the value "a=b".
        const std::size_t eq = flag.find('=');
        if (flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag.resize(eq);
            hasValue = true;
        }
        const bool takesValue =
            flag == "--export" || flag == "--data-dir" || flag == "--since" || flag == "--session";
        if (takesValue && !hasValue) {
            if (i + 1 >= args.size()) {
                result.error = flag + " needs a value";
                return result;
            }
            // Takes the next argument as it stands, even one that begins with "--", and the
            // increment keeps the loop from reading it as a flag.
            value = args[++i];
        } else if (!takesValue && hasValue) {
            result.error = flag + " takes no value";
            return result;
        }
        if (flag == "--export") {
            // A separate flag is needed because "--export=" leaves the file name empty yet still
            // counts as given. The other options may repeat, and the last value wins.
            if (haveFile) {
                result.error = "--export is given twice";
                return result;
            }
            haveFile = true;
            result.request.file = value;
        } else if (flag == "--data-dir") {
            result.request.dataDir = value;
        } else if (flag == "--since") {
            Day day;
            if (!parseDay(value, day)) {
                result.error = "--since needs a date as YYYY-MM-DD, not \"" + value + "\"";
                return result;
            }
            // Kept as text, which noTagsText() can quote; runExport parses it again for the
            // comparison.
            result.request.since = value;
        } else if (flag == "--session") {
            // An empty name is refused because an empty request.session means no session filter,
            // and the export would silently take all tags.
            if (value.empty()) {
                result.error = "--session needs a session's name";
                return result;
            }
            result.request.session = value;
        } else if (flag == "--force") {
            result.request.force = true;
        } else {
            result.error = "--export takes --data-dir, --since, --session and --force, not " + flag;
            return result;
        }
    }
    Format format = Format::Csv;
    // Also catches a command line without any --export, since the file name is then still empty.
    // The format found here is dropped; runExport works it out again.
    if (result.request.file.empty() || !formatOf(result.request.file, format)) {
        result.error = "--export needs a file name ending in .csv or .xlsx";
        return result;
    }
    result.ok = true;
    return result;
}

// The status numbers are written out in the text, so they must be kept in step with the kExport
// constants.
std::string exportUsageText(const std::string& program) {
    std::ostringstream out;
    out << "Export without a window:\n"
        << "  " << program << " --export FILE [--data-dir DIR] [--since YYYY-MM-DD]\n"
        << "                 [--session NAME] [--force]\n"
        << "                     writes the stored tag log to FILE and exits: the log's\n"
        << "                     CSV export when FILE ends in .csv, a spreadsheet when it\n"
        << "                     ends in .xlsx; --since keeps the tags read on that day\n"
        << "                     or later; --session keeps the tags read inside the\n"
        << "                     session of that name (Settings > Sessions; all of them\n"
        << "                     when several share the name, a running one up to now),\n"
        << "                     and with --since only those on or after that day.\n"
        << "                     The store is only read, so this runs beside a\n"
        << "                     running app. FILE appears whole or not at all; an\n"
        << "                     existing FILE is replaced only with --force.\n"
        << "  Exit status: 0 written; 2 bad options; 3 no tags to export; 4 the tag\n"
        << "  store is missing, damaged or unreadable; 5 FILE exists (no --force);\n"
        << "  6 FILE could not be written (folder not writable, disk full);\n"
        << "  7 no session of that name.\n"
        << "  Nightly from cron: 0 23 * * * " << program
        << " --export /srv/farm/import/tags.csv --force\n";
    return out.str();
}

int runExport(const ExportRequest& request, std::FILE* err) {
    Format format = Format::Csv;
    // Repeated here because a caller can fill in a request without going through the parser.
    if (!formatOf(request.file, format)) {
        fail(err, "--export needs a file name ending in .csv or .xlsx");
        return kExportUsage;
    }
    // Told before the store is read; the write itself checks again.
    if (!request.force && exists(request.file)) {
        fail(err, request.file + " exists; --force replaces it");
        return kExportFileExists;
    }

    const std::string dataDir =
        request.dataDir.empty() ? userDataDirectory() : withSlash(request.dataDir);
    const std::string storePath = dataDir + kStoreFileName;
    std::vector<unsigned char> log;
    std::string sessionsText;
    std::string problem;
    switch (engine::store::readBytesAndTextReadOnly(storePath, csv_export::kStoredLogKey, log,
                                                    session_store::kKey, sessionsText, problem)) {
        case engine::store::ReadOnlyResult::Found:
        // Absent continues like Found: an empty log then ends in kExportNoTags, and an empty
        // session list in kExportNoSuchSession when a name was asked for.
        case engine::store::ReadOnlyResult::Absent:
            break;
        case engine::store::ReadOnlyResult::NoFile:
            fail(err, "no tag store in " + dataDir + " (" + kStoreFileName + " is missing)");
            return kExportStoreUnreadable;
        case engine::store::ReadOnlyResult::Failed:
            fail(err, "the tag store " + storePath + " is " + problem);
            return kExportStoreUnreadable;
    }

    std::vector<LogSession> sessions;
    if (!request.session.empty()) {
        const std::vector<LogSession> stored = session_store::decode(sessionsText);
        sessions = sessionsNamed(stored, request.session);
        // Returning here means that, further down, an empty `sessions` can only mean that no
        // session was asked for, which is what the later filter relies on.
        if (sessions.empty()) {
            fail(err, unknownSessionText(request.session, stored));
            return kExportNoSuchSession;
        }
    }

    std::vector<TagData> tags = xlsx_export::tagsOfStoredLog(log.data(), log.size());
    if (!request.since.empty()) {
        Day since;
        // The result is not checked, so `since` must already have the form that
        // parseExportCommandLine enforces. With 2025-03-10, a tag read on the 9th is dropped and
        // one read on the 10th stays.
        parseDay(request.since, since);
        std::erase_if(tags, [&since](const TagData& tag) { return dayOf(tag) < since; });
    }
    if (!sessions.empty()) {
        // Works on what the day filter left, so with both options a tag must pass both.
        std::erase_if(tags, [&sessions](const TagData& tag) { return !insideAny(sessions, tag); });
    }
    if (tags.empty()) {
        fail(err, noTagsText(request));
        return kExportNoTags;
    }

    // The CSV text is complete in memory before writeAside creates its temp file, whereas the
    // spreadsheet is produced inside it, when writeAside calls the Writer.
    const export_file::Result written = export_file::writeAside(
        request.file, request.force,
        format == Format::Csv ? export_file::bytesWriter(csvText(tags)) : xlsxWriter(tags));
    switch (written.outcome) {
        case export_file::Outcome::Written:
            return kExportWritten;
        // Reached when the file appeared after the early check; with --force the target is
        // replaced, so this outcome does not arise.
        case export_file::Outcome::Exists:
            fail(err, request.file + " exists; --force replaces it");
            return kExportFileExists;
        case export_file::Outcome::Failed:
            break;
    }
    fail(err, "cannot write " + request.file + ": " + written.reason);
    return kExportWriteFailed;
}

int exportMain(const std::vector<std::string>& args, std::FILE* err) {
    // Looked for ahead of parsing, because the parser would reject --help as an unknown option. It
    // wins wherever it stands, and its text goes to stdout with status 0.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::printf("%s\n%s", usageText("vantrel", sessionKeysText()).c_str(),
                    exportUsageText("vantrel").c_str());
        return 0;
    }
    const ExportParse parsed = parseExportCommandLine(args);
    if (!parsed.ok) {
        fail(err, parsed.error + " (see vantrel --help)");
        return kExportUsage;
    }
    return runExport(parsed.request, err);
}

}  // namespace desktop
