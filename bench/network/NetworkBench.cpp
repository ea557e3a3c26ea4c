// Deciphering frames of every size beside OpenSSL, and frames taken per second.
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
#include "bench/SideBySide.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t n) {
    std::mt19937 random(7);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(random());
    return v;
}

// A frame's body as the client deciphers it (DecryptPacket into the packet, the processor's AES
// instructions where it has them, two blocks to an instruction where they are wide) beside OpenSSL's EVP AES-128-ECB of the same bytes with a kept
// context, as a server would. The goal: no slower at any size (ratio at most 1).
void BM_DecipherFrame(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> in = RandomBytes(bytes);
    std::vector<uint8_t> ours(bytes), theirs(bytes);
    testserver::OpenSslEcbContext context(false, g_btPacketKey, 128);
    if (!context.Ok()) {
        state.SkipWithError("no OpenSSL context");
        return;
    }
    DecryptPacket(in.data(), ours.data(), static_cast<unsigned>(bytes));
    context.Run(in.data(), theirs.data(), bytes);
    if (ours != theirs) {
        state.SkipWithError("the two ciphers disagree");
        return;
    }
    const int batch = bytes <= 256 ? 256 : 16;
    const bench::Figures f = bench::SideBySide(
        state, batch,
        [&] {
            DecryptPacket(in.data(), ours.data(), static_cast<unsigned>(bytes));
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            context.Run(in.data(), theirs.data(), bytes);
            benchmark::DoNotOptimize(theirs.data());
        });
    bench::Report(state, f, 1.0, 1.0e9, "_ns");
    state.counters["hardware"] = g_Rijndael.UsesHardware() ? 1 : 0;
    state.counters["wide"] = g_Rijndael.GetPath() == CRijndael::PATH_WIDE ? 1 : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * batch * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_DecipherFrame)->Arg(16)->Arg(32)->Arg(48)->Arg(64)->Arg(96)->Arg(128)->Arg(256)->Arg(1024)->Arg(10224);

// The paths a processor without wide AES instructions takes (one block to an instruction), or without
// any (the tables), beside OpenSSL, for the record.
void DecipherFrameOnPath(benchmark::State& state, CRijndael::Path path) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> in = RandomBytes(bytes);
    std::vector<uint8_t> ours(bytes), theirs(bytes);
    CRijndael cipher;
    if (!cipher.SelectPath(path)) {
        state.SkipWithError("this processor has not the instructions");
        return;
    }
    cipher.SetKey(g_btPacketKey, 128);
    testserver::OpenSslEcbContext context(false, g_btPacketKey, 128);
    const bench::Figures f = bench::SideBySide(
        state, 16,
        [&] {
            cipher.DecryptBlocks(in.data(), ours.data(), bytes / 16);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            context.Run(in.data(), theirs.data(), bytes);
            benchmark::DoNotOptimize(theirs.data());
        });
    bench::Report(state, f, 0.0, 1.0e9, "_ns");
}
void BM_DecipherFrameOneBlockPerInstruction(benchmark::State& state) { DecipherFrameOnPath(state, CRijndael::PATH_HARDWARE); }
void BM_DecipherFrameWithoutAesInstructions(benchmark::State& state) { DecipherFrameOnPath(state, CRijndael::PATH_TABLE); }
BENCHMARK(BM_DecipherFrameOneBlockPerInstruction)->Arg(64)->Arg(10224);
BENCHMARK(BM_DecipherFrameWithoutAesInstructions)->Arg(64)->Arg(10224);

// The first frame of a run: the key schedule and a 64-byte body, beside a fresh OpenSSL context doing the
// same (the cipher's tables are made once per program, before this).
void BM_DecipherFirstFrame(benchmark::State& state) {
    const std::vector<uint8_t> in = RandomBytes(64);
    std::vector<uint8_t> ours(64), theirs(64);
    const bench::Figures f = bench::SideBySide(
        state, 16,
        [&] {
            CRijndael cipher;
            cipher.SetKey(g_btPacketKey, 128);
            cipher.DecryptBlocks(in.data(), ours.data(), 4);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            testserver::OpenSslEcb(false, g_btPacketKey, 128, in.data(), theirs.data(), 64);
            benchmark::DoNotOptimize(theirs.data());
        });
    bench::Report(state, f, 1.0, 1.0e9, "_ns");
}
BENCHMARK(BM_DecipherFirstFrame);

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
