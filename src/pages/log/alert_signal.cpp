/*
 * Asks the Java side for a short vibration through a static method that is registered once, before
 * the first call.
 */
#include "pages/log/alert_signal.h"

#include <vector>

#include "engine/java/java_bridge.h"

namespace alert_signal {

void registerJavaBinding() {
    engine::java::ClassBinding binding;
    binding.className = kClass;
    binding.methods.push_back({kMethod, kSignature, true});
    engine::java::registerBinding(binding);
}

bool signal() {
    // A static local is initialized once, so later signals skip the registration.
    static const bool registered = [] {
        registerJavaBinding();
        return true;
    }();
    (void)registered;
    const std::vector<engine::java::Value> args{kMilliseconds};
    return engine::java::callStaticMethod(kClass, kMethod, kSignature, args).ok;
}

}  // namespace alert_signal
