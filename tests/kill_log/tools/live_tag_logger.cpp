// Logs live tags from a simulated scanner into the real settings store as
// fast as it can, the way the tag log stores them: one 120-byte record
// appended per tag. After each append has returned, it prints the record's
// number on its own line; with "export" it also rewrites the log export
// after each append, before printing. A test kills it at random moments.
//
//   live_tag_logger <data folder> log|export
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "pages/memory/csv_export.h"
#include "protocol/ble_receiver.h"
#include "protocol/tag_data.h"
#include "sim/simulated_radio.h"

namespace {

constexpr const char* kUuid = "KILL-TEST-1";

void say(std::size_t number) {
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%zu\n", number);
    // Unbuffered: a number is out once this returns.
    if (::write(STDOUT_FILENO, line, static_cast<std::size_t>(length)) != length) {
        _exit(6);
    }
}

bool connected() {
    return BLEHandler::getInstance()->getConnectedUUID() == kUuid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> log|export\n", argv[0]);
        return 2;
    }
    const bool rewriteExport = std::strcmp(argv[2], "export") == 0;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({VANTREL_RESOURCE_DIR});
    files->setWritablePath(argv[1]);
    engine::SettingsStore::setRecordSizeForKey(csv_export::kStoredLogKey, sizeof(TagData));
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    if (!store->isOpen() || store->getLastRecovery().happened) {
        return 3;
    }
    std::size_t count = store->getDataSizeForKey(csv_export::kStoredLogKey) / sizeof(TagData);
    const std::string exportPath = csv_export::logSaveFile();

    sim::SimulatedRadio radio;
    sim::ScannerState state = sim::defaultScannerState(kUuid, "Kill test scanner");
    state.writeEnable = false;  // the scanner's own memory never fills
    sim::SimulatedScanner& scanner = radio.addScanner(state);
    engine::Director* director = engine::Director::getInstance();
    BLEHandler* handler = BLEHandler::getInstance();
    director->advance(0.2f);
    handler->connectDevice(kUuid);
    for (int i = 0; i < 100 && !connected(); ++i) {
        director->tick(1.0f / 30);
    }
    if (!connected()) {
        return 4;
    }

    std::size_t arrived = 0;
    BLEReceiver::getInstance()->setTagDatBack([&](std::string, TagData tag) {
        ++arrived;
        tag.recordNumber = static_cast<int>(count + 1);
        tag.rowNumber = tag.recordNumber;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&tag);
        if (!store->appendDataForKey(csv_export::kStoredLogKey, bytes, sizeof tag)) {
            _exit(5);
        }
        ++count;
        if (rewriteExport && !csv_export::writeLogFile(exportPath)) {
            _exit(5);
        }
        say(count);
    });
    for (;;) {
        const std::size_t before = arrived;
        scanner.readTag(sim::makeTagRecord(sim::kTypeFdxB, {24, 5, 17, 13, 45, 30}, 0,
                                           985000000000ULL + count + 1));
        while (arrived == before) {
            director->tick(1.0f / 30);
        }
    }
}
