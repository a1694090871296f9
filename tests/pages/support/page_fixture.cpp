/*
 * Brings the running app to the same starting point before each page test and gives the tests
 * short ways to drive and read it. SetUp finds or adds one simulated scanner, connects it through
 * the app's own scan and connect calls, restarts the memory page and puts a recording method in
 * place of the Java share call. Simulated time moves through run, so each step that needs an
 * answer is followed by one. The helpers then read the list rows, the request frames the scanner
 * received, or the dialogs on the main scene.
 */
#include "pages/support/page_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/main_scene.h"
#include "engine/file_utils.h"
#include "engine/java/inprocess_host.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "link/ble_handler.h"
#include "link/zet_bluetooth.h"
#include "pages/memory/memory_scene.h"
#include "pages/memory/share_file.h"
#include "pages/reader/reader_infos.h"
#include "protocol/ble_sender.h"
#include "sim/default_scanners.h"
#include "sim/fault.h"
#include "text/language_csv_reader.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace page_test {

// Static, so the share method below needs no pointer to a fixture object that is gone after its
// test.
std::vector<std::string> PageTest::shared;

void PageTest::SetUp() {
    shell_test::AppTest::SetUp();
    sim::SimulatedRadio& radio = shell_test::AppEnvironment::radio();
    // The radio may still know the scanner from an earlier test. It must exist before the next
    // lines, since scanner() dereferences the lookup.
    if (radio.scanner(kUuid) == nullptr) {
        radio.addScanner(sim::defaultScannerState(kUuid, "Page Scanner"));
    }
    scanner().clearFaults();
    scanner().setEraseSteps(3);
    scanner().setEraseStepInterval(0.5f);
    scanner().state().memory.clear();
    scanner().state().writeEnable = true;

    BLEHandler* handler = BLEHandler::getInstance();
    // An existing connection is kept, which skips the scan and its waiting time. Faults were
    // cleared above, so none left over can disturb connecting.
    if (handler->getConnectedUUID() != kUuid) {
        ZetBlueTooth::getInstance()->doStartScan();
        run(0.2f);
        handler->connectDevice(kUuid);
        run(0.3f);
    }
    ASSERT_EQ(handler->getConnectedUUID(), kUuid);

    // Whatever an earlier test left: the memory page starts over, idle.
    ReaderInfos::getInstance()->isLoading = false;
    memory()->connectedOfUUID(kUuid);
    run(0.5f);
    ASSERT_FALSE(memory()->isDownloading);
    ASSERT_EQ(memory()->getRowCount(), 0);
    // Done after connecting and resetting the page, so that blockRequests and requestCodes report
    // what the test caused and not the setup's own traffic.
    scanner().clearRequests();

    shared.clear();
    engine::java::inprocess::hostClass(ShareFile::kMainActivityClass)
        .staticMethod(ShareFile::kShareMethod, ShareFile::kShareSignature,
                      [](const std::vector<engine::java::Value>& args) {
                          shared.push_back(engine::java::asString(args.at(0)));
                          return engine::java::Value{};
                      });
}

void PageTest::TearDown() {
    // Faults go first, so that the base class cleans up against a scanner that answers normally.
    scanner().clearFaults();
    shell_test::AppTest::TearDown();
}

sim::SimulatedScanner& PageTest::scanner() {
    return *shell_test::AppEnvironment::radio().scanner(kUuid);
}

MemoryScene* PageTest::memory() {
    return MemoryScene::getInstance();
}

sim::TagRecord PageTest::record(int minute, int second, std::uint64_t number) {
    return sim::makeTagRecord(sim::kTypeFdxB, {24, 5, 17, 13, minute, second}, 0, number);
}

void PageTest::readLive(const sim::TagRecord& r) {
    scanner().readTag(r);
    run(0.1f);
}

std::vector<int> PageTest::rowNumbers(const MyScrollView* list) {
    std::vector<int> numbers;
    for (const TagItem& item : list->getTagItems()) {
        numbers.push_back(item.tag.rowNumber);
    }
    return numbers;
}

std::vector<int> PageTest::recordNumbers(const MyScrollView* list) {
    std::vector<int> numbers;
    for (const TagItem& item : list->getTagItems()) {
        numbers.push_back(item.tag.recordNumber);
    }
    return numbers;
}

std::string PageTest::text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

std::vector<int> PageTest::blockRequests() {
    std::vector<int> firsts;
    for (const std::vector<unsigned char>& frame : scanner().requests()) {
        // Byte 2 is the request code; bytes 3 and 4 hold the first record number, high byte first:
        // 0x01 0x2C gives 1 * 256 + 44 = 300. The size check keeps index 4 inside the frame.
        if (frame.size() > 4 && frame[2] == 0x41) {
            firsts.push_back(frame[3] * 256 + frame[4]);
        }
    }
    return firsts;
}

std::vector<int> PageTest::requestCodes() {
    std::vector<int> codes;
    for (const std::vector<unsigned char>& frame : scanner().requests()) {
        if (frame.size() > 2) {
            codes.push_back(frame[2]);
        }
    }
    return codes;
}

engine::Node* PageTest::openMessage() {
    return mainScene()->getChildByName("WARNNING_action");
}

std::string PageTest::messageText() {
    // No dialog and a dialog without the text node both give an empty string, so a comparison
    // fails instead of crashing.
    engine::Node* message = openMessage();
    auto* text = message != nullptr ? message->childNamed<engine::Text>("Text_2") : nullptr;
    return text != nullptr ? text->getString() : "";
}

bool PageTest::busyShown() {
    return mainScene()->getChildByName("loading_action") != nullptr;
}

void PageTest::visit() {
    mainScene()->btnClick(tab("Btn_LOG"));
    mainScene()->btnClick(tab("Btn_Memory"));
}

void PageTest::dropBlockOnce(int first) {
    // The hook outlives this call, so the flag lives on the heap, and copies of the hook share it.
    // A repeated request for the same block gets its reply, which lets a test watch the retry.
    auto dropped = std::make_shared<bool>(false);
    scanner().setFaultHook(0x41, [first, dropped](const std::vector<unsigned char>& frame) {
        if (!*dropped && frame.size() > 4 && frame[3] * 256 + frame[4] == first) {
            *dropped = true;
            return sim::Fault::dropReply();
        }
        return sim::Fault::none();
    });
}

void PageTest::dismissDialogs() {
    for (const char* name : {"WARNNING_action", "WANNING_NAME", "warnningScene"}) {
        // Several dialogs can share a name and the lookup gives one at a time, hence the loop. One
        // without a working cancel button is removed directly, or the loop would find it again
        // forever.
        while (engine::Node* dialog = mainScene()->getChildByName(name)) {
            engine::Node* button = dialog->getChildByName("Btn_Cancel");
            if (button == nullptr || !click(button)) {
                mainScene()->removeChildByName(name);
            }
        }
    }
}

std::vector<int> PageTest::exportedRecordNumbers(const std::string& path) {
    // Every row begins with a line break; the record number is its second field.
    const std::string file = engine::FileUtils::getInstance()->getStringFromFile(path);
    std::vector<int> numbers;
    // Text before the first line break, such as a heading, is passed over. For "\r\n3,57,..." the
    // first comma after the break is found and atoi reads 57, stopping at the next comma. A last
    // line break with no comma after it ends the loop.
    for (std::size_t at = file.find("\r\n"); at != std::string::npos;
         at = file.find("\r\n", at + 2)) {
        const std::size_t first = file.find(',', at + 2);
        if (first == std::string::npos) {
            break;
        }
        numbers.push_back(std::atoi(file.c_str() + first + 1));
    }
    return numbers;
}

int PageTest::topRowNumber(const MyScrollView* list) {
    const LOGItem* top = nullptr;
    for (engine::Node* node : list->getChildren()) {
        auto* row = dynamic_cast<LOGItem*>(node);
        // Y grows upwards, so the largest value is the top row. Children that are not rows fail
        // the cast and are skipped.
        if (row != nullptr && (top == nullptr || row->getPositionY() > top->getPositionY())) {
            top = row;
        }
    }
    return top != nullptr ? top->getTagData().rowNumber : 0;
}

}  // namespace page_test
