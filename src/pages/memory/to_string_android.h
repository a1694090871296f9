#pragma once

#include <locale>
#include <sstream>
#include <string>

// A number as a string stream writes it with default settings: plain decimal
// for integers, "%g"-like text for floating point (six significant digits,
// no trailing zeros, exponent form for very large or small values). The
// classic locale keeps the decimal point a point whatever the process locale
// is, since these texts go into comma-separated files.
template <typename T>
std::string to_stringAndroid(T value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}
