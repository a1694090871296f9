// Writes both CSV exports into the directory given as the only argument, for
// an independent parser to read back: the memory export of a few tags and
// the log export of the same tags stored as the settings store's log.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "pages/memory/csv_export.h"

namespace {

std::vector<TagData> sampleTags() {
    TagData base;
    base.tagType = 1;
    const unsigned char number[] = {0x00, 0x09, 0x85, 0x12, 0x34, 0x56};
    std::memcpy(base.number, number, sizeof number);
    base.numberLength = 6;
    base.year = 24;
    base.month = 3;
    base.day = 5;
    base.hour = 8;
    base.minute = 7;
    base.second = 6;
    base.longitude = 113.9345678;
    base.latitude = 22.5;
    base.temperatureUnit = 0;
    base.temperature = 999;

    std::vector<TagData> tags(4, base);
    tags[1].tagType = 3;
    tags[1].numberLength = 5;
    tags[1].recordNumber = 12;
    tags[1].temperatureUnit = 1;
    tags[1].temperature = 37.5F;
    tags[2].tagType = 0;
    tags[2].longitude = -0.00001234;
    tags[2].latitude = -33.8688;
    tags[3].tagType = 2;
    tags[3].temperatureUnit = -1;
    tags[3].recordNumber = 2147483647;
    return tags;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({VANTREL_RESOURCE_DIR});
    files->setWritablePath(std::string(argv[1]) + "/");
    engine::SettingsStore::resetInstance();

    const std::vector<TagData> tags = sampleTags();
    if (!csv_export::writeMemoryFile(tags, csv_export::memorySaveFile())) {
        std::fprintf(stderr, "memory export not written\n");
        return 1;
    }
    std::vector<unsigned char> log(tags.size() * sizeof(TagData));
    std::memcpy(log.data(), tags.data(), log.size());
    log.resize(log.size() + 30, 0x7F);  // a torn last record, to be ignored
    if (!engine::SettingsStore::getInstance()->setDataForKey(csv_export::kStoredLogKey, log.data(),
                                                             log.size()) ||
        !csv_export::writeLogFile(csv_export::logSaveFile())) {
        std::fprintf(stderr, "log export not written\n");
        return 1;
    }
    engine::SettingsStore::resetInstance();
    return 0;
}
