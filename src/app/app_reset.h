#pragma once

// Puts every app singleton back as it stood right after launch, keeping
// the callbacks the pages wired then: no dialog open, the log tab shown, no
// scan, no device, no queued request, no timer of the link pending. For a
// test binary that launches the app once and runs many tests on it; it
// does not talk to the scanner, so a connected scanner is disconnected
// (and the link let settle) before.
void resetAppSingletons();
