#include "LauncherUiSupport.h"
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include "Platform/Window.h"

namespace fs = std::filesystem;

namespace {
// The windowing system and its fonts are closed once the tests are over.
class CVideoEnd : public ::testing::Environment {
public:
    void TearDown() override { Platform::ShutdownVideo(); }
};
// Registered during static initialisation, before the tests run; googletest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const g_pVideoEnd = ::testing::AddGlobalTestEnvironment(new CVideoEnd);
}  // namespace

namespace LauncherUi {

std::string OneColourBmp(int w, int h, uint32_t rgb, int claimedW, int claimedH) {
    // Rows are padded to a multiple of four bytes: a width of 6 needs 18 bytes and takes 20.
    int row = (w * 3 + 3) & ~3;
    std::string b(54 + static_cast<size_t>(row) * h, '\0');
    // Header numbers are little-endian, so 54 is stored as 36 00 00 00 in hex.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()));
    put(10, 54);
    put(14, 40);
    // Only the header takes the claimed size; the buffer and the pixel rows keep w and h.
    put(18, static_cast<uint32_t>(claimedW ? claimedW : w));
    put(22, static_cast<uint32_t>(claimedH ? claimedH : h));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = 54 + static_cast<size_t>(y) * row + x * 3;
            b[at] = static_cast<char>(rgb & 0xFF);
            b[at + 1] = static_cast<char>((rgb >> 8) & 0xFF);
            b[at + 2] = static_cast<char>((rgb >> 16) & 0xFF);
        }
    return b;
}

std::string Stage() {
    const char* stage = std::getenv("VD_STAGE");
    return stage ? stage : "";
}

namespace {
// Reads four little-endian bytes, highest first; the caller makes sure that they exist.
uint32_t U32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}
}  // namespace

// The image is touched only after every check has passed, so a false answer leaves it as it was.
bool ReadBmp(const std::string& path, CImage* image) {
    std::string b = LauncherTest::ReadFile(path);
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return false;
    uint32_t offset = U32(b, 10);
    int w = static_cast<int>(U32(b, 18));
    int h = static_cast<int>(U32(b, 22));
    uint16_t bpp = static_cast<uint16_t>(static_cast<unsigned char>(b[28]) | static_cast<unsigned char>(b[29]) << 8);
    if (bpp != 24 || w <= 0 || h == 0) return false;
    // A positive height means the bottom row is stored first, a negative one the top row.
    bool bottomUp = h > 0;
    h = std::abs(h);
    size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    if (b.size() < offset + row * static_cast<size_t>(h)) return false;
    image->width = w;
    image->height = h;
    image->pixels.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        size_t src = offset + row * static_cast<size_t>(bottomUp ? h - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(b.data() + src + 3 * static_cast<size_t>(x));
            // Pixels are stored blue, green, red; the alpha is set to opaque.
            image->pixels[static_cast<size_t>(y) * w + x] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
        }
    }
    return true;
}

// A skin that cannot be read comes back 0 by 0 with no pixels, so check the size before calling
// At.
CImage Skin(const std::string& name) {
    CImage image;
    ReadBmp(Stage() + "/Launcher/" + name, &image);
    return image;
}

// Stops at the first name that fails; what was copied before it stays in the folder.
bool CopyFromStage(const std::string& folder, const std::vector<std::string>& names) {
    std::error_code ec;
    for (const std::string& name : names) {
        fs::path from = fs::path(Stage()) / name, to = fs::path(folder) / name;
        fs::create_directories(to.parent_path(), ec);
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    return true;
}

bool WriteExecutable(const std::string& path, const std::string& text) {
    if (!LauncherTest::WriteFile(path, text)) return false;
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, ec);
    return !ec;
}

bool WriteRecordingClient(const std::string& folder) {
    return WriteExecutable(folder + "/VorlaneDararo",
                           "#!/bin/sh\n"
                           "{ echo \"args=$*\"; echo \"cwd=$(pwd)\"; printf 'si='; od -An -v -tx1 si.tmp | tr -d ' \\n'; echo; }"
                           " > handoff.txt.tmp && mv handoff.txt.tmp handoff.txt\n");
}

bool ProgramRunsIn(const std::string& folder, const std::string& name) {
    std::error_code ec;
    // The cwd links in /proc hold resolved paths, so the folder is resolved too before they are
    // compared.
    const fs::path where = fs::weakly_canonical(folder, ec);
    const std::string self = std::to_string(getpid());
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        // Skips the test's own process and the entries of /proc that are not process numbers.
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code link;
        if (fs::read_symlink(entry.path() / "cwd", link) != where) continue;
        const std::string cmdline = LauncherTest::ReadFile((entry.path() / "cmdline").string());
        // Arguments are separated by NUL bytes, and each is compared because a script's path
        // follows its shell: in "/bin/sh" NUL "/x/name" the second starts at 8.
        for (size_t at = 0; at < cmdline.size(); at = cmdline.find('\0', at) + 1) {
            if (fs::path(cmdline.c_str() + at).filename() == name) return true;
            // Without a further NUL, npos + 1 would wrap to 0 and the loop would start over for
            // ever.
            if (cmdline.find('\0', at) == std::string::npos) break;
        }
    }
    return false;
}

bool WaitFor(const std::function<bool()>& condition, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        // Asks once more after the deadline, so a condition that came true during the last sleep
        // still counts.
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace LauncherUi
