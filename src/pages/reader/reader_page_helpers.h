#pragma once

#include <string>

namespace engine {
class Button;
class Node;
}  // namespace engine

class WarnningView;

// Steps the scanner pages share.
namespace reader_pages {

// Dialog layouts.
inline constexpr const char* kResultDialog = "Public/SuccessPop.csb";
inline constexpr const char* kLowBatteryDialog = "Public/LowBattery.csb";
inline constexpr const char* kMemoryFullDialog = "Public/MemoryFull.csb";

// The refresh button "Top"/"btnUpdate" of a page; null when absent.
engine::Button* refreshButton(engine::Node* page);
// One full turn a second, without end, from where the node stands now.
void startTurning(engine::Node* node);
// Stops the turning and sets the node upright again.
void stopTurning(engine::Node* node);

// A notice of `layoutFile`: the message of id `infoId`, the title saying
// what happened and "OK"; placed at the window's centre and not yet added
// anywhere; null when the layout is missing.
WarnningView* createNotice(const std::string& layoutFile, const std::string& infoId);

// The connected scanner: the first known scanner in the connected state;
// empty when there is none.
std::string connectedUUID();

}  // namespace reader_pages
