// Frame reception and the packet readers over arbitrary received bytes.
//
// Input: one control byte, then the bytes "received" from a server. Control bit 0 enciphers each
// well-formed frame's body first, so that the readers see the fuzzer's own plain fields; bit 1 picks
// the consume order; bits 2-7 give the receive chunk length. Each handled message is read with a
// mix of every reader that its own bytes choose.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Client.h"
#include "Packet.h"
#include "PacketReceive.h"
#include "Platform/Socket.h"
#include "Rijndael.h"

namespace {

// The error log lands in the current folder, so the fuzzer runs in a folder of its own; keep the
// log short there.
void TrimLog() {
    static int runs = 0;
    if (++runs % 4096 == 0) std::filesystem::remove("errlog.txt");
}

bool ReadAll(Packet& packet) {
    BYTE op = 0;
    for (int steps = 0; steps < 64 && packet.m_nReadPos < packet.GetSize() + 8; ++steps) {
        packet.ReadByte(op);
        switch (op % 6) {
            case 0: { WORD w; packet.ReadWord(w); break; }
            case 1: { DWORD d; packet.ReadDword(d); break; }
            case 2: { char small[8]; packet.ReadString(small); break; }
            case 3: { char big[300]; packet.ReadString(big, sizeof big); break; }
            case 4: { std::string s; packet.ReadString(s); break; }
            default: { char one[1]; packet.ReadString(one, 1); break; }
        }
    }
    return op == 0xFF;  // now and then leave the loop early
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

// Corpus folders and artifacts are named relative to the folder the fuzzer was started in: make
// them absolute before moving into the log folder.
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
    const auto folder = std::filesystem::temp_directory_path() / "vd-network-fuzz";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrimLog();
    if (size < 1) return 0;
    const uint8_t control = data[0];
    const std::vector<uint8_t> bytes = (control & 1) ? Encipher(data + 1, size - 1)
                                                     : std::vector<uint8_t>(data + 1, data + size);
    const FrameOrder order = (control & 2) ? CONSUME_THEN_HANDLE : HANDLE_THEN_CONSUME;
    const size_t chunk = 1 + (control >> 2) * 97u;

    Platform::SocketHandle pair[2];
    if (!Platform::CreateSocketPair(pair)) return 0;
    static Packet packet;
    CClient client;
    client.Attach(pair[0]);
    for (size_t pos = 0; pos < bytes.size() && client.IsConnected();) {
        const size_t n = std::min(chunk, bytes.size() - pos);
        if (Platform::SendSocket(pair[1], bytes.data() + pos, static_cast<int>(n)) <= 0) break;
        pos += n;
        while (client.Receive() && client.GetRecvSize() > 0) {
            const int before = client.GetRecvSize();
            ReceiveFrames(client, packet, order, [](Packet& p) { return ReadAll(p); });
            if (client.GetRecvSize() == before) break;  // an incomplete frame waits for more
        }
    }
    Platform::CloseSocket(pair[1]);
    return 0;
}
