// The Windows version resource: what the file's properties show (product
// name, version, description), read from this test program, which carries
// the same resources as Vantorel02.scr.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns an empty vector on each failure, so the caller needs just one check for a missing
// resource.
std::vector<char> OwnVersionInfo() {
    char path[MAX_PATH] = {};
    if (GetModuleFileNameA(nullptr, path, MAX_PATH) == 0) return {};
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data())) return {};
    return info;
}

// A missing or empty string comes back as "(none)", so a comparison fails with readable text.
std::string Value(std::vector<char>& info, const std::string& name) {
    void* text = nullptr;
    UINT length = 0;
    // The lookup names one exact string table; strings stored under another language and code page
    // key are not found.
    const std::string key = "\\StringFileInfo\\040904E4\\" + name;
    if (!VerQueryValueA(info.data(), key.c_str(), &text, &length) || length == 0) return "(none)";
    // The pointer leads into info's own buffer, so the text is copied out.
    return std::string(static_cast<const char*>(text));
}

TEST(VersionInfo, NamesTheProductItsVersionAndWhatItIs) {
    std::vector<char> info = OwnVersionInfo();
    // Stops the test here, since the queries below need a filled buffer.
    ASSERT_FALSE(info.empty()) << "no version resource";
    EXPECT_EQ(Value(info, "ProductName"), "Vantorel Screen Saver 02");
    EXPECT_EQ(Value(info, "ProductVersion"), VANTOREL_VERSION);
    EXPECT_EQ(Value(info, "FileVersion"), VANTOREL_VERSION);
    EXPECT_EQ(Value(info, "OriginalFilename"), "Vantorel02.scr");
    EXPECT_NE(Value(info, "FileDescription").find("screen saver"), std::string::npos);

    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &fixed, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* numbers = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(numbers->dwSignature, 0xFEEF04BDu);
    // Each 32-bit half packs two 16-bit parts: 0x00010002 and 0x00030000 give "1.2.3". The fourth
    // part is not compared, so VANTOREL_VERSION must have exactly three.
    const std::string dotted = std::to_string(HIWORD(numbers->dwProductVersionMS)) + "." +
                               std::to_string(LOWORD(numbers->dwProductVersionMS)) + "." +
                               std::to_string(HIWORD(numbers->dwProductVersionLS));
    EXPECT_EQ(dotted, VANTOREL_VERSION);
    EXPECT_EQ(numbers->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
