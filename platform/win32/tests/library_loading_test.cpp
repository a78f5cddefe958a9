#include "platform/win32/library_loading.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/win32/debug_output.h"
#include "platform/win32/window_messages.h"
#include "testing/scoped_env.h"
#include "testing/test_folder.h"

namespace {

using answer_function = int (*)();

int call(HMODULE library, const char* name) {
    const FARPROC address = GetProcAddress(library, name);
    return address == nullptr ? -1 : reinterpret_cast<answer_function>(address)();
}

TEST(LibraryLoading, WindowsNameFindsTheSharedObjectBesideTheProgram) {
    for (const char* name : {"orvoLoadTest.dll", "orvoLoadTest.DLL", "orvoLoadTest"}) {
        SCOPED_TRACE(name);
        HMODULE library = LoadLibraryA(name);
        ASSERT_NE(library, nullptr);
        EXPECT_EQ(call(library, "loadTestAnswer"), 42);
        EXPECT_EQ(call(library, MAKEINTRESOURCEA(2)), 2);
        EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(1)), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        EXPECT_EQ(GetProcAddress(library, "vekHwnd"), nullptr);
        EXPECT_TRUE(FreeLibrary(library));
    }
}

TEST(LibraryLoading, SearchPathAndFoldersFindOtherLibraries) {
    test_folder first;
    test_folder second;
    std::filesystem::copy_file(ORVO_LOAD_TEST_LIBRARY, second.path() / "elsewhere.so");

    {
        scoped_env path("ORVO_LIBRARY_PATH", nullptr);
        EXPECT_EQ(LoadLibraryA("elsewhere.dll"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    scoped_env path("ORVO_LIBRARY_PATH", first.path().string() + "::" + second.path().string());
    HMODULE searched = LoadLibraryA("elsewhere.dll");
    ASSERT_NE(searched, nullptr);
    EXPECT_EQ(call(searched, "loadTestAnswer"), 42);
    EXPECT_TRUE(FreeLibrary(searched));

    HMODULE direct = LoadLibraryA((second.path() / "elsewhere.dll").c_str());
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(FreeLibrary(direct));
    // A name with a folder is only that file.
    EXPECT_EQ(LoadLibraryA((first.path() / "elsewhere.dll").c_str()), nullptr);
}

TEST(LibraryLoading, BadArgumentsFail) {
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "loadTestAnswer"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(LibraryLoading, FileThatIsNoLibrarySaysWhyInTheDebugOutput) {
    test_folder folder;
    folder.write("broken.so", "not a library");
    debug_capture capture;
    EXPECT_EQ(LoadLibraryA((folder.path() / "broken.dll").c_str()), nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(
        capture.lines()[0].rfind("LoadLibraryA: " + (folder.path() / "broken.so").string(), 0), 0u);
}

}  // namespace
