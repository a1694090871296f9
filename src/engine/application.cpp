#include "engine/application.h"

#include <utility>

namespace engine {

namespace {

// Never destroyed: like every singleton, the application lives until the
// process ends, and nothing runs its destructor at exit.
std::unique_ptr<Application>& slot() {
    static auto* application = new std::unique_ptr<Application>();
    return *application;
}

}  // namespace

Application* Application::getInstance() {
    return slot().get();
}

void Application::setInstance(std::unique_ptr<Application> application) {
    // The old object goes after the new one is in place, so that its
    // destructor sees the slot already refilled.
    std::unique_ptr<Application> previous = std::exchange(slot(), std::move(application));
    previous.reset();
}

}  // namespace engine
