#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/tag_data.h"
#include "shell/support/app_fixture.h"
#include "sim/simulated_scanner.h"
#include "sim/tag_record.h"

class LOGLayer;
class MemoryScene;
class MyScrollView;

namespace engine {
class Node;
}

namespace page_test {

// The launched app with one simulated scanner connected. Each test starts
// with the scanner's memory empty, no faults, the memory page reset for the
// scanner and idle, no file shared yet, and the main activity recording
// what it is asked to share.
class PageTest : public shell_test::AppTest {
  protected:
    static constexpr const char* kUuid = "SIM-PAGES";

    void SetUp() override;
    void TearDown() override;

    static sim::SimulatedScanner& scanner();
    static MemoryScene* memory();

    // A record as the scanner keeps it, read at 2024-05-17 13:<minute>:<second>.
    static sim::TagRecord record(int minute, int second, std::uint64_t number = 123456);
    // The scanner reads `r` and reports it live; the frame has arrived on return.
    static void readLive(const sim::TagRecord& r);

    // Row numbers and record numbers of the list's rows, oldest first.
    static std::vector<int> rowNumbers(const MyScrollView* list);
    static std::vector<int> recordNumbers(const MyScrollView* list);
    // The text of a language id in the current language.
    static std::string text(const char* id);
    // First record numbers of the block requests the scanner received.
    static std::vector<int> blockRequests();
    // Codes of every request the scanner received, in order.
    static std::vector<int> requestCodes();
    // The message dialog open on the main scene, or null.
    static engine::Node* openMessage();
    static std::string messageText();
    static bool busyShown();

    // Opens the memory tab (from another tab, so the page enters anew).
    static void visit();
    // Drops the reply to the block request starting at `first`, once.
    static void dropBlockOnce(int first);
    // Closes every message dialog and warning on the main scene by its button.
    static void dismissDialogs();
    // The record numbers (second field) of the rows of an exported CSV file.
    static std::vector<int> exportedRecordNumbers(const std::string& path);
    // The row number of the row shown highest in the list; 0 without rows.
    static int topRowNumber(const MyScrollView* list);

    static std::vector<std::string> shared;
};

}  // namespace page_test
