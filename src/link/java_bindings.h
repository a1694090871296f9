#pragma once

// The Java classes of the link (MyBluetooth, MyGPS): the methods the native
// side calls and the native methods Java calls, given to the Java bridge as
// one declarative table. Registered at load time in the JNI library and by
// the first use of ZetBlueTooth or GPSManager; an in-process host that
// calls the natives before either exists calls this first. Idempotent.
void registerLinkJavaBindings();

namespace link_java {
inline constexpr const char* kMyBluetooth = "MyBluetooth";
inline constexpr const char* kMyGPS = "MyGPS";
}  // namespace link_java
