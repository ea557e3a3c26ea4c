// The game scene's frames over arbitrary bytes from the game server: receive, keep-alive, the lost
// connection's box and the dispatch of every complete frame through the 266-entry table.
//
// Input: one control byte, then the bytes "received". Control bit 0 enciphers each well-formed frame's
// body first, so that the handlers read the fuzzer's own plain fields; bits 1-7 give the receive chunk
// length. After each chunk the scene runs one whole frame with a frame time taken from the chunk, so the
// keep-alive, zone-less drawing and event steps run too.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Client.h"
#include "Common/Component.h"
#include "Game.h"
#include "Global.h"
#include "PacketReceive.h"
#include "Platform/Socket.h"
#include "Rijndael.h"
#include "ServiceStubs.h"

namespace {

template <class Stub>
class Counted : public Stub {
public:
    Counted() { _ComponentReference(this); }
};

IComponent* MakeWorld() { return new Counted<StubWorld>; }
IComponent* MakeCamera() { return new Counted<StubCamera>; }
const ComponentInfo s_aServices[] = {{"World", MakeWorld}, {"Camera", MakeCamera}, {nullptr, nullptr}};

StubUInterface s_gui;
StubScene s_scene;
StubInput s_input;
StubMediaPlayer s_media;

void TrimLog() {
    static int runs = 0;
    if (++runs % 4096 == 0) std::filesystem::remove("errlog.txt");
}

std::vector<uint8_t> Encipher(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    size_t pos = 0;
    while (pos + 2 <= bytes.size()) {
        const int n = bytes[pos] | (bytes[pos + 1] << 8);
        if (!IsValidFrameSize(n) || pos + n > bytes.size()) break;
        EncryptPacket(bytes.data() + pos + 2, bytes.data() + pos + 2, static_cast<unsigned>(n - 2));
        pos += static_cast<size_t>(n);
    }
    return bytes;
}

}  // namespace

// Corpus folders and artifacts are named relative to the start folder: make them absolute before the
// fuzzer moves into a log folder of its own.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const std::filesystem::path start = std::filesystem::current_path();
    bool artifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (i > 0 && !arg.empty() && arg[0] != '-') arg = std::filesystem::absolute(arg).string();
        artifactPrefix = artifactPrefix || arg.rfind("-artifact_prefix=", 0) == 0;
        args.push_back(arg);
    }
    if (!artifactPrefix) args.push_back("-artifact_prefix=" + start.string() + "/");
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
    const auto folder = std::filesystem::temp_directory_path() / "vd-game-fuzz";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    AddComponent(s_aServices);
    g_pGUI = &s_gui;
    g_pScene = &s_scene;
    g_pInput = &s_input;
    g_pMediaPlayer = &s_media;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrimLog();
    if (size < 1) return 0;
    const uint8_t control = data[0];
    const std::vector<uint8_t> bytes = (control & 1) ? Encipher(data + 1, size - 1)
                                                     : std::vector<uint8_t>(data + 1, data + size);
    const size_t chunk = 1 + (control >> 1) * 53u;

    Platform::SocketHandle pair[2];
    if (!Platform::CreateSocketPair(pair)) return 0;
    Platform::SetSocketNonBlocking(pair[1]);
    static CClient* s_pClient = new CClient;
    g_pClient = s_pClient;
    s_pClient->Attach(pair[0]);
    g_bShowDisconnect = 1;
    g_dwGameKeepAliveTime = 0;

    CGame* pGame = static_cast<CGame*>(CGame::Create());
    if (!pGame) return 0;
    pGame->Init();
    std::string strNext;
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t n = std::min(chunk, bytes.size() - pos);
        if (Platform::SendSocket(pair[1], bytes.data() + pos, static_cast<int>(n)) <= 0) break;
        const DWORD elapsed = static_cast<DWORD>(bytes[pos]) * 50u;
        pos += n;
        if (!pGame->Update(elapsed, &strNext) || !strNext.empty()) break;
    }
    // Whatever is still buffered goes through one more step, and then a step of a closed connection.
    pGame->ProcessNetwork(16);
    Platform::CloseSocket(pair[1]);
    pGame->ProcessNetwork(16);
    delete pGame;
    return 0;
}
