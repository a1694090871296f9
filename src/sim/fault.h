#pragma once

#include <functional>
#include <vector>

namespace sim {

// What the simulated scanner does wrong with one request.
struct Fault {
    enum class Kind {
        None,        // answer normally
        DropReply,   // act on the request but send no reply
        Delay,       // reply `delay` seconds later than usual
        Corrupt,     // reply with one data digit changed (the frame stays well-formed text)
        DropPiece,   // leave out one notification piece of the reply
        Disconnect,  // drop the link instead of replying
        PowerOff,    // switch off instead of replying (drops the link, stops advertising)
        Refuse,      // a setting change: keep the setting, reply with a failure status
    };

    Kind kind = Kind::None;
    float delay = 0;  // Delay only
    int piece = -1;   // DropPiece only: index of the piece left out; -1 the last
    // DropPiece only: cut the reply into pieces of this many characters
    // (0: the scanner's usual 20), so a short reply can lose a piece too.
    int pieceLength = 0;

    static Fault none() { return {}; }
    static Fault dropReply() { return {Kind::DropReply}; }
    static Fault delayed(float seconds) { return {Kind::Delay, seconds}; }
    static Fault corrupt() { return {Kind::Corrupt}; }
    static Fault dropPiece(int index = -1, int pieceLength = 0) {
        return {Kind::DropPiece, 0, index, pieceLength};
    }
    static Fault disconnect() { return {Kind::Disconnect}; }
    static Fault powerOff() { return {Kind::PowerOff}; }
    static Fault refuse() { return {Kind::Refuse}; }
};

// Chooses the fault for one request; gets the request's byte frame. The
// scanner's own messages (live tag 0x73, erase report 0x74) ask the hook of
// their code too, with the message's byte frame.
using FaultHook = std::function<Fault(const std::vector<unsigned char>& request)>;

}  // namespace sim
