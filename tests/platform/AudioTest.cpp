/*
 * Drives the platform's sound calls twice, once with an SDL driver name that does not exist and
 * once with SDL's dummy driver, which needs no hardware. Both tests write small WAV files, load
 * them by path and play the resulting ids on channels. The driver variable has to be set before
 * OpenAudio, and CloseAudio ends each test so that the next one opens with its own driver.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Platform/Audio.h"
#include "Platform/Log.h"
#include "Platform/System.h"
#include "support/Folders.h"

#include <string>
#include <vector>

using namespace Platform;
using support::TempFolder;

namespace {

// A mono 8-bit WAV of the given length, so the mixer has to convert it.
void WriteWav(const std::string& path, int rate, int samples) {
    auto u32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream f(path, std::ios::binary);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, so 2205 samples give 2241.
    u32(f, 36 + samples);
    f.write("WAVEfmt ", 8);
    u32(f, 16);
    u16(f, 1);
    u16(f, 1);
    u32(f, rate);
    // With one byte per sample and one channel, the bytes per second equal the sample rate and a
    // block is one byte.
    u32(f, rate);
    u16(f, 1);
    u16(f, 8);
    f.write("data", 4);
    u32(f, samples);
    // Unsigned 8-bit sound rests at 0x80, so this is a square wave swinging 0x40 to either side,
    // 32 samples a period.
    for (int i = 0; i < samples; ++i) f.put(static_cast<char>(i % 32 < 16 ? 0x40 : 0xC0));
}

std::vector<std::string> g_vecAudioLog;
void KeepAudioLine(const char* text) { g_vecAudioLog.emplace_back(text); }

TEST(Audio, WithoutADeviceEveryCallIsHarmless) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TempFolder dir;
    WriteWav(dir / "Click.wav", 22050, 2205);
    g_vecAudioLog.clear();
    SetLogWriter(KeepAudioLine);
    EXPECT_FALSE(OpenAudio());
    EXPECT_FALSE(OpenAudio());
    // The writer is removed before the assertion, since a failed ASSERT leaves the test at once
    // and would keep the hook installed.
    SetLogWriter(nullptr);
    // The reason reaches the log, once however often the device is asked for.
    ASSERT_EQ(g_vecAudioLog.size(), 1u);
    EXPECT_EQ(g_vecAudioLog[0].rfind("Platform: no sound device: ", 0), 0u) << g_vecAudioLog[0];
    EXPECT_FALSE(HasAudioDevice());
    // Loading works without a device, and finds Click.wav although the name differs in case.
    SoundId sound = LoadSound(dir / "click.WAV");
    EXPECT_NE(sound, 0);
    EXPECT_EQ(LoadSound(dir / "missing.wav"), 0);
    EXPECT_EQ(PlaySound(sound, 1.0f, false), 0);
    // The request is recorded as the caller spelled it even though nothing could be played.
    EXPECT_EQ(LastPlayedSound(), dir / "click.WAV");
    EXPECT_FALSE(IsChannelPlaying(1));
    SetChannelVolume(1, 0.5f);
    StopChannel(1);
    StopAllChannels();
    FreeSound(sound);
    EXPECT_EQ(PlaySound(sound, 1.0f, false), 0);
    CloseAudio();
    unsetenv("SDL_AUDIODRIVER");
}

TEST(Audio, DummyDeviceMixesAndEndsSounds) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempFolder dir;
    WriteWav(dir / "short.wav", 22050, 441);     // 20 ms
    WriteWav(dir / "loop.wav", 11025, 11025);    // 1 s
    ASSERT_TRUE(OpenAudio());
    EXPECT_TRUE(HasAudioDevice());
    SoundId shortSound = LoadSound(dir / "short.wav");
    SoundId loopSound = LoadSound(dir / "loop.wav");
    ASSERT_NE(shortSound, 0);
    ASSERT_NE(loopSound, 0);
    ChannelId looping = PlaySound(loopSound, 0.5f, true);
    ChannelId once = PlaySound(shortSound, 1.0f, false);
    EXPECT_NE(looping, 0);
    EXPECT_NE(once, 0);
    EXPECT_NE(looping, once);
    EXPECT_EQ(LastPlayedSound(), dir / "short.wav");
    EXPECT_TRUE(IsChannelPlaying(looping));
    SetChannelVolume(looping, 0.2f);
    // The wait ends as soon as the 20 ms sound does, and gives up after about 5 seconds, so a
    // channel that never ends fails the next check instead of hanging.
    for (int i = 0; i < 500 && IsChannelPlaying(once); ++i) Sleep(10);
    EXPECT_FALSE(IsChannelPlaying(once));  // played out
    EXPECT_TRUE(IsChannelPlaying(looping));
    StopChannel(looping);
    EXPECT_FALSE(IsChannelPlaying(looping));
    FreeSound(shortSound);
    // The device is still open, so the 0 comes from the freed id.
    EXPECT_EQ(PlaySound(shortSound, 1.0f, false), 0);
    CloseAudio();
    EXPECT_FALSE(HasAudioDevice());
}

}  // namespace
