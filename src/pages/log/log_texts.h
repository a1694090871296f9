#pragma once

#include <initializer_list>
#include <string>

// Texts of the tag log's field tools from the language table.
namespace log_texts {

// The id's text in the current language.
std::string text(const char* id);
// `pattern` with "{0}", "{1}", ... replaced by the values.
std::string withValues(std::string pattern, std::initializer_list<std::string> values);

}  // namespace log_texts
