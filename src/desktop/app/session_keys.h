#pragma once

#include <string>

namespace desktop {

// What the keys of a desktop session do; the window maps its keys to these.
enum class SessionKey {
    Help,         // the overlay that lists the keys
    ReadTag,      // the target scanner reads a tag now
    LowBattery,   // its battery runs low
    MemoryFull,   // its memory is full
    DropLink,     // it drops the link
    Power,        // it is switched off, or on again
    NextScanner,  // another scanner becomes the target
    Background,   // the app goes to the background, or comes back
};

struct SessionKeyInfo {
    SessionKey key;
    const char* label;  // the key on the keyboard
    const char* what;
};

inline constexpr SessionKeyInfo kSessionKeys[] = {
    {SessionKey::Help, "F1", "show or hide this list of keys"},
    {SessionKey::ReadTag, "F2", "the scanner reads a tag now"},
    {SessionKey::LowBattery, "F3", "the scanner's battery runs low"},
    {SessionKey::MemoryFull, "F4", "the scanner's memory is full / has room"},
    {SessionKey::DropLink, "F5", "the scanner drops the link"},
    {SessionKey::Power, "F6", "switch the scanner off / on"},
    {SessionKey::NextScanner, "F7", "next scanner (none connected)"},
    {SessionKey::Background, "F8", "app to the background / back"},
};

// The list of keys, one "  F2  what it does" line each.
std::string sessionKeysText();

}  // namespace desktop
