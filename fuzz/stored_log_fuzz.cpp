// The stored tag log as any byte value, which an older or damaged install
// may have left behind: exporting it must give one well-formed ASCII row per
// complete 120-byte record and nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pages/memory/csv_export.h"
#include "protocol/tag_data.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Rows begin with "\r\n" and hold six fields: five commas outside quotes.
void checkRows(const std::string& text, std::size_t headerLength, std::size_t expectedRows) {
    std::size_t rows = 0;
    std::size_t pos = headerLength;
    while (pos < text.size()) {
        check(text.compare(pos, 2, "\r\n") == 0);
        const std::size_t next = text.find("\r\n", pos + 2);
        const std::size_t end = next == std::string::npos ? text.size() : next;
        int commas = 0;
        bool quoted = false;
        for (std::size_t i = pos + 2; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            check(c < 0x80 && c >= 0x20);
            if (c == '"')
                quoted = !quoted;
            if (c == ',' && !quoted)
                ++commas;
        }
        check(!quoted);
        check(commas == 5);
        ++rows;
        pos = end;
    }
    check(rows == expectedRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 120 * 256)
        return 0;
    const std::string header = "Type,Record,Tag,Time,Position,Temperature";
    const std::string text = csv_export::logText(header, data, size);
    check(text.compare(0, header.size(), header) == 0);
    checkRows(text, header.size(), size / sizeof(TagData));

    // The same records through the memory export give the same rows.
    std::vector<TagData> tags(size / sizeof(TagData));
    if (!tags.empty())
        std::memcpy(tags.data(), data, tags.size() * sizeof(TagData));
    check(csv_export::memoryText(tags) == text.substr(header.size()));
    return 0;
}
