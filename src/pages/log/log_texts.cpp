/*
 * Fetches the log's texts by id and fills numbered marks in them with values.
 */
#include "pages/log/log_texts.h"

#include "text/language_csv_reader.h"

namespace log_texts {

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

std::string withValues(std::string pattern, std::initializer_list<std::string> values) {
    std::size_t index = 0;
    for (const std::string& value : values) {
        const std::string mark = "{" + std::to_string(index++) + "}";
        // The search goes on behind the inserted value, so a value holding its own mark cannot
        // loop forever.
        for (std::size_t at = pattern.find(mark); at != std::string::npos;
             at = pattern.find(mark, at + value.size())) {
            pattern.replace(at, mark.size(), value);
        }
    }
    return pattern;
}

}  // namespace log_texts
