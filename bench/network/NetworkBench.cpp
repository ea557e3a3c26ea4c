// Deciphering throughput of both cipher paths beside OpenSSL, and frames taken per second.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "net/Client.h"
#include "OpenSslAes.h"
#include "net/Packet.h"
#include "net/PacketReceive.h"
#include "Platform/Socket.h"
#include "net/Rijndael.h"
#include "TestServer.h"

namespace {

constexpr size_t kBytes = 10224;  // the body of the largest frame

std::vector<uint8_t> RandomBytes(size_t n) {
    std::mt19937 random(7);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(random());
    return v;
}

void DecryptWith(benchmark::State& state, CRijndael::Path path) {
    CRijndael cipher;
    if (!cipher.SelectPath(path)) {
        state.SkipWithError("no AES instructions");
        return;
    }
    cipher.SetKey(g_btPacketKey, 128);
    std::vector<uint8_t> in = RandomBytes(kBytes), out(kBytes);
    for (auto _ : state) {
        cipher.DecryptBlocks(in.data(), out.data(), kBytes / 16);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_DecryptTable(benchmark::State& state) { DecryptWith(state, CRijndael::PATH_TABLE); }
void BM_DecryptHardware(benchmark::State& state) { DecryptWith(state, CRijndael::PATH_HARDWARE); }

void BM_DecryptOpenSsl(benchmark::State& state) {
    testserver::OpenSslEcbContext context(false, g_btPacketKey, 128);
    std::vector<uint8_t> in = RandomBytes(kBytes), out(kBytes);
    for (auto _ : state) {
        context.Run(in.data(), out.data(), kBytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(BM_DecryptTable);
BENCHMARK(BM_DecryptHardware);
BENCHMARK(BM_DecryptOpenSsl);

// A receive buffer's worth of frames of one size, received from a socket pair, cut, deciphered and
// handed to a handler that does nothing.
void BM_ReceiveFrames(benchmark::State& state) {
    const size_t fields = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> frame = testserver::EncodeFrame(5, RandomBytes(fields), testserver::PacketKey());
    std::vector<uint8_t> burst;
    while (burst.size() + frame.size() <= CLIENT_BUFFER_SIZE) burst.insert(burst.end(), frame.begin(), frame.end());
    const int64_t framesPerBurst = static_cast<int64_t>(burst.size() / frame.size());

    Platform::SocketHandle pair[2];
    Platform::CreateSocketPair(pair);
    CClient client;
    client.Attach(pair[0]);
    Packet packet;
    int64_t handled = 0;
    for (auto _ : state) {
        Platform::SendSocket(pair[1], burst.data(), static_cast<int>(burst.size()));
        while (client.GetRecvSize() < static_cast<int>(burst.size())) client.Receive();
        ReceiveFrames(client, packet, HANDLE_THEN_CONSUME, [&](Packet&) {
            ++handled;
            return false;
        });
    }
    if (handled != framesPerBurst * static_cast<int64_t>(state.iterations())) state.SkipWithError("frames lost");
    state.SetItemsProcessed(handled);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
    Platform::CloseSocket(pair[1]);
}

BENCHMARK(BM_ReceiveFrames)->Arg(14)->Arg(62)->Arg(1006);

}  // namespace

BENCHMARK_MAIN();
