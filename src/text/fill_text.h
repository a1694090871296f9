#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// A text of the language table with "{0}", "{1}", ... standing for values:
// each place holder is replaced by the value of its number; one without a
// value, and anything else in the text, is kept as it is.
std::string fillText(std::string_view pattern, std::initializer_list<std::string_view> values);
