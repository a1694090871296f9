#pragma once

// The phone's short signal for an alert: the main activity's static Java
// method vibrate(int milliseconds), when the app's Java side has one (an
// older one does not: the call is then a silent no-op). The desktop host
// answers it by flashing the window.
namespace alert_signal {

inline constexpr const char* kClass = "MainActivity";
inline constexpr const char* kMethod = "vibrate";
inline constexpr const char* kSignature = "(I)V";
inline constexpr int kMilliseconds = 200;

void registerJavaBinding();
// True when the Java side took the call.
bool signal();

}  // namespace alert_signal
