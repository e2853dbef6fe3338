// Run-time loading of optional libraries: a missing library or function is a
// reported error, never a crash at start-up.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/shared_library.h"

namespace lumora {
namespace {

TEST(SharedLibrary, BindsFunctionsAndNamesWhatIsMissing) {
    platform::SharedLibrary libc("libc.so.6");
    decltype(&std::strlen) length = nullptr;
    libc.bind(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(libc.error(), "");

    decltype(&std::strlen) missing = &std::strlen;
    libc.bind(missing, "lumora_no_such_function");
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(libc.error(), "libc.so.6 has no lumora_no_such_function");
}

TEST(SharedLibrary, AMissingLibraryBindsNothingAndSaysWhy) {
    platform::SharedLibrary absent("liblumora-absent.so.9");
    EXPECT_NE(absent.error().find("liblumora-absent.so.9"), std::string::npos) << absent.error();
    decltype(&std::strlen) length = &std::strlen;
    absent.bind(length, "strlen");
    EXPECT_EQ(length, nullptr);
}

}  // namespace
}  // namespace lumora
