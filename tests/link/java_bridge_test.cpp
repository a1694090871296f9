/*
 * Exercises the call layer between C++ and Java with an in-process host in place of a real virtual
 * machine. Downward calls reach methods defined on host classes and objects, and upward calls
 * reach natives registered through bindings; both are matched by class, name and signature, and a
 * mismatch comes back as a result whose ok is false. The Utf16 tests cover the string conversion
 * by itself, in both directions and with malformed input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/java/inprocess_host.h"
#include "engine/java/java_bridge.h"
#include "engine/java/utf16.h"

namespace {

namespace jv = engine::java;
namespace host = engine::java::inprocess;

class InProcessBridge : public ::testing::Test {
  protected:
    // Host classes are registered globally, so the test class is taken out before another test can
    // find it.
    void TearDown() override { host::removeHostClass("test/Echo"); }
};

TEST_F(InProcessBridge, StaticAndInstanceCallsAreCheckedAgainstTheirSignatures) {
    auto object = std::make_shared<host::HostObject>();
    // wrongResult declares Z but returns an int, which provides the failing case for result
    // checking further down.
    object
        ->define("twice", "(I)I",
                 [](const auto& args) { return jv::Value{2 * jv::asInt(args[0])}; })
        .define("wrongResult", "()Z", [](const auto&) { return jv::Value{1}; });
    // Registered with a dot and called with a slash: both spellings name the same class.
    host::hostClass("test.Echo")
        .staticMethod("get", "()Ljava/lang/Object;",
                      [object](const auto&) { return jv::Value{jv::ObjectRef(object)}; })
        .staticMethod("name", "(Ljava/lang/String;[B)Ljava/lang/String;", [](const auto& args) {
            return jv::Value{jv::asString(args[0]) + std::to_string(jv::asBytes(args[1]).size())};
        });

    const jv::ObjectRef echo =
        jv::asObject(jv::callStaticMethod("test/Echo", "get", "()Ljava/lang/Object;", {}));
    // The object handed out by the static get is the one defined above, so instance calls on it
    // reach twice and wrongResult.
    ASSERT_TRUE(echo);
    EXPECT_EQ(jv::asInt(jv::callMethod(echo, "twice", "(I)I", {21}).value), 42);
    const jv::CallResult named =
        jv::callStaticMethod("test/Echo", "name", "(Ljava/lang/String;[B)Ljava/lang/String;",
                             {std::string("n"), jv::Bytes{1, 2, 3}});
    EXPECT_TRUE(named.ok);
    EXPECT_EQ(jv::asString(named.value), "n3");

    struct Failing {
        const char* what;
        jv::CallResult result;
    };
    const Failing failing[] = {
        {"unknown class", jv::callStaticMethod("test/None", "get", "()Ljava/lang/Object;", {})},
        {"unknown method", jv::callMethod(echo, "thrice", "(I)I", {1})},
        {"other signature", jv::callMethod(echo, "twice", "(D)I", {1.0})},
        {"argument of the wrong type", jv::callMethod(echo, "twice", "(I)I", {1.0})},
        {"too few arguments", jv::callMethod(echo, "twice", "(I)I", {})},
        {"result of the wrong type", jv::callMethod(echo, "wrongResult", "()Z", {})},
        {"no object", jv::callMethod(nullptr, "twice", "(I)I", {1})},
    };
    for (const auto& f : failing) {
        EXPECT_FALSE(f.result.ok) << f.what;
        // A failed call must carry no value at all, so a caller cannot mistake a leftover for an
        // answer.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(f.result.value)) << f.what;
    }
}

TEST_F(InProcessBridge, NativesComeFromTheBindingTable) {
    // The first handler refers to this local counter. The replacement registered below captures
    // nothing, so the table does not keep a reference that outlives the test.
    int calls = 0;
    jv::registerBinding(jv::ClassBinding{
        "test.Echo", {}, {{"ping", "(Ljava/lang/String;)Z", [&calls](const auto& args) {
                               ++calls;
                               return jv::Value{jv::asString(args[0]) == "yes"};
                           }}}});
    EXPECT_TRUE(jv::asBool(host::callNative("test/Echo", "ping", {std::string("yes")})));
    EXPECT_FALSE(host::callNative("test/Echo", "ping", {1}).ok);
    EXPECT_FALSE(host::callNative("test/Echo", "pong", {std::string("yes")}).ok);
    // Of the three calls one matched. The handler was not run for the wrong argument type or for
    // the unknown name.
    EXPECT_EQ(calls, 1);

    // Registering the same native again replaces it; the class keeps one entry.
    jv::registerBinding(
        jv::ClassBinding{"test/Echo", {}, {{"ping", "(Ljava/lang/String;)Z", [](const auto&) {
                                                return jv::Value{false};
                                            }}}});
    // The first handler would answer true to yes, so false shows that the replacement ran. This
    // form of callNative also names the signature.
    EXPECT_FALSE(jv::asBool(
        host::callNative("test/Echo", "ping", "(Ljava/lang/String;)Z", {std::string("yes")})));
    int echoes = 0;
    for (const auto& binding : jv::bindings()) {
        // The first registration was spelled with a dot, yet the stored name is compared with a
        // slash, so both must end up as one entry.
        echoes += binding.className == "test/Echo" ? 1 : 0;
    }
    EXPECT_EQ(echoes, 1);
}

TEST(Utf16, RoundTripsRealUtf8) {
    // The text with a nul inside is built with an explicit length of 10, because a plain literal
    // would end at the nul.
    const std::string texts[] = {
        "",
        "Scanner 12",
        "Z\xC3\xBCrich",                 // ü
        "\xF0\x9F\x90\x84 cow",          // U+1F404, a surrogate pair in Java
        std::string("nul\0inside", 10),  // kept, not cut or doubled
        "\xE2\x82\xAC\xEF\xBF\xBF",      // € and U+FFFF
    };
    for (const auto& text : texts) {
        const std::u16string utf16 = jv::utf8ToUtf16(text);
        EXPECT_EQ(jv::utf16ToUtf8(utf16), text);
    }
    // 0x1F404 - 0x10000 = 0xF404. Its upper ten bits, 0x3D, added to 0xD800 give 0xD83D, and its
    // lower ten, 0x004, added to 0xDC00 give 0xDC04.
    EXPECT_EQ(jv::utf8ToUtf16("\xF0\x9F\x90\x84"), (std::u16string{0xD83D, 0xDC04}));
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // A malformed sequence gives one U+FFFD as a whole, not one for each of its bytes. The first
    // literal is split after \xFF because the b would otherwise be read as another hex digit.
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},              // truncated
        {"\xC0\x80", u"\uFFFD"},          // overlong NUL ("modified UTF-8")
        {"\xED\xA0\xBD", u"\uFFFD"},      // an encoded surrogate half
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jv::utf8ToUtf16(c.utf8), c.utf16);
    }
    // A high surrogate without its low half is replaced, and the y after it survives. The length
    // is passed because the array has no terminator.
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    EXPECT_EQ(jv::utf16ToUtf8(lone, 3), "x\xEF\xBF\xBDy");
}

}  // namespace
