#pragma once

#include <functional>
#include <string>

// Hands a file to the phone's share function: the main activity's static
// Java method shareSingleImage(String) receives the full path.
class ShareFile {
  public:
    // The main activity, named without its package like every class the
    // Java bridge calls.
    static constexpr const char* kMainActivityClass = "MainActivity";
    static constexpr const char* kShareMethod = "shareSingleImage";
    static constexpr const char* kShareSignature = "(Ljava/lang/String;)V";

    // Keeps `callback` in the one share-callback slot (the share reports no
    // completion, so nothing calls it) and calls the Java side. Nothing
    // happens when the method cannot be found.
    static void ShareFileFile(std::string path, std::function<void(bool)> callback);

    static const std::function<void(bool)>& getShareBack();

    // Adds the share method to the Java bridge's table of classes; done by
    // the first share, and safe to repeat (a JNI library may do it at load).
    static void registerJavaBinding();
};
