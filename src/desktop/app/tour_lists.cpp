/*
 * Builds a semicolon-separated animal list from the connected scanner's simulated herd, adds fixed
 * rows at the end, and hands back the path, or an empty string without a scanner or after a failed
 * write.
 */
#include "desktop/app/tour_lists.h"

#include <cstdio>
#include <fstream>

#include "desktop/app/desktop_session.h"
#include "desktop/app/simulated_phone.h"
#include "sim/simulated_scanner.h"
#include "sim/tag_generator.h"

namespace desktop {

namespace {

const char* const kNames[] = {"Bella", "", "Clara", "Dora", "", "Emma", "", "Frida"};

// Ten hex digits for FDX-A, else a fixed 982 and twelve decimals: number 42 gives "000000002A" or
// "982 000000000042".
std::string tagText(const sim::TagGenerator::Animal& animal) {
    char text[32];
    if (animal.type == sim::kTypeFdxA)
        std::snprintf(text, sizeof text, "%010llX", static_cast<unsigned long long>(animal.number));
    else
        std::snprintf(text, sizeof text, "982 %012llu",
                      static_cast<unsigned long long>(animal.number));
    return text;
}

}  // namespace

std::string writeTourHerdList(DesktopSession& session) {
    sim::SimulatedScanner* scanner = session.phone().target();
    if (scanner == nullptr)
        return {};
    const std::string path = session.dataDirectory() + "Herd North.csv";
    std::ofstream out(path, std::ios::binary);
    out << "EID;Visual ID;Name;Group\n";
    const auto& herd = scanner->tags().herd();
    // Row 1 gets visual ID 1041 and no name, row 2 gets 1042 and Clara.
    for (std::size_t i = 1; i < herd.size(); ++i)
        out << tagText(herd[i]) << ";" << 1040 + i << ";" << kNames[i % 8] << ";North\n";
    out << "982 000000990001;2001;Greta;North\n";
    out << "982 000000990002;2002;;North\n";
    if (herd.size() > 2)
        out << tagText(herd[2]) << ";1099;;North\n";
    out << ";2003;Hanna;North\n";
    // Closing flushes the buffer, so the test below also catches a late write error.
    out.close();
    return out ? path : std::string();
}

}  // namespace desktop
