#pragma once

// Interface languages. Each value is the column of the language table that
// holds that language's texts (column 0 holds the ids).
enum class ZetLanguageType : int {
    SimplifiedChinese = 1,
    English = 2,
    German = 3,
    French = 4,
    Spanish = 5,
};

inline constexpr ZetLanguageType kDefaultLanguageType = ZetLanguageType::English;
