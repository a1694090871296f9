/*
 * Builds the header texts for the export in the current language: headersInLanguage starts from
 * the English defaults and lets takeText replace each one by its table id.
 */
#include "pages/memory/xlsx_export.h"
#include "text/language_csv_reader.h"

namespace xlsx_export {

namespace {

void takeText(const char* id, std::string& text) {
    std::string translated = LanguageCsvReader::getInstance()->getLanguageTextByID(id);
    // An empty result leaves the default standing, so no column goes without a header.
    if (!translated.empty()) {
        text = std::move(translated);
    }
}

}  // namespace

Headers headersInLanguage() {
    Headers headers;
    takeText("XlsxCol_Type", headers.type);
    takeText("XlsxCol_RecordNumber", headers.recordNumber);
    takeText("XlsxCol_TagNumber", headers.tagNumber);
    takeText("XlsxCol_DateTime", headers.dateTime);
    takeText("XlsxCol_Longitude", headers.longitude);
    takeText("XlsxCol_Latitude", headers.latitude);
    takeText("XlsxCol_TemperatureC", headers.temperatureCelsius);
    takeText("XlsxCol_TemperatureF", headers.temperatureFahrenheit);
    return headers;
}

}  // namespace xlsx_export
