#pragma once

#include <string>

namespace desktop {

class DesktopSession;

// The animal list the tour imports: the connected scanner's herd with
// visual IDs and a few names, less its first animal (so the check finds a
// read that is not on the list), plus two animals never read, a duplicate
// line and a line without a tag (so the report has reasons to give).
// Written into the session's data directory; its path, "" on failure.
std::string writeTourHerdList(DesktopSession& session);

}  // namespace desktop
