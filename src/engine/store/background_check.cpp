#include "engine/store/background_check.h"

#include <sqlite3.h>

#include <utility>

namespace engine::store {

namespace {

// Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB, 267, masks to 11,
// SQLITE_CORRUPT.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

BackgroundCheck::~BackgroundCheck() {
    stop();
}

void BackgroundCheck::start(const std::string& path) {
    if (thread_.joinable()) {
        return;
    }
    done_ = false;
    stopping_ = false;
    verdict_ = Verdict::Idle;
    problem_.clear();
    thread_ = std::thread([this, path] { run(path); });
}

void BackgroundCheck::run(std::string path) {
    sqlite3* db = nullptr;
    int code =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        connection_ = db;
        if (stopping_ && db != nullptr) {
            sqlite3_interrupt(db);
        }
    }
    Verdict verdict = Verdict::Failed;
    std::string problem;
    sqlite3_stmt* check = nullptr;
    if (code == SQLITE_OK) {
        code = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    }
    if (code == SQLITE_OK) {
        code = sqlite3_step(check);
        if (code == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            problem = text != nullptr ? text : "";
            verdict = problem == "ok" ? Verdict::Sound : Verdict::Damaged;
        } else if (code == SQLITE_DONE) {
            verdict = Verdict::Sound;
        }
    }
    if (verdict == Verdict::Failed) {
        const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
        if ((code & 0xff) == SQLITE_INTERRUPT) {
            verdict = Verdict::Interrupted;
        } else if (isDamage(code) || isDamage(extended)) {
            verdict = Verdict::Damaged;
            // Copied here because finalizing and closing below invalidate SQLite's own message.
            problem = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        }
    }
    // Must precede the close, which refuses while a statement is open; a null statement is a
    // no-op.
    sqlite3_finalize(check);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Cleared under the lock before the close, so stop() can't interrupt a closed connection.
        connection_ = nullptr;
        // A check that reached a real verdict keeps it despite a late stop; only Failed turns into
        // Interrupted.
        if (stopping_ && verdict != Verdict::Damaged && verdict != Verdict::Sound) {
            verdict = Verdict::Interrupted;
        }
        verdict_ = verdict;
        problem_ = std::move(problem);
    }
    sqlite3_close(db);
    done_ = true;
}

BackgroundCheck::Verdict BackgroundCheck::poll(std::string& problem, bool wait) {
    if (!thread_.joinable()) {
        return Verdict::Idle;
    }
    if (!wait && !done_) {
        return Verdict::Running;
    }
    thread_.join();
    const std::lock_guard<std::mutex> lock(mutex_);
    const Verdict verdict = verdict_;
    problem = problem_;
    verdict_ = Verdict::Idle;
    return verdict;
}

void BackgroundCheck::stop() {
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        if (connection_ != nullptr) {
            sqlite3_interrupt(connection_);
        }
    }
    thread_.join();
    verdict_ = Verdict::Idle;
}

}  // namespace engine::store
