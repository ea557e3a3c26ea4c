/*
 * Runs the sound package's components through their interfaces and judges them by what they
 * report: start counts, layer states, volumes and the name of the file last handed to the
 * platform, since a test cannot listen. The fixture loads the package and owns the components that
 * the tests make, while small files in temporary folders stand for the installation's music and
 * sounds. The counters also work without an audio device; the tests that look at file names skip
 * when the manager's Init returns 0. The case of a failed Init runs in a process of its own,
 * because audio state is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include "Common/Interface/MediaPlayer.h"
#include "Common/Interface/SoundMgr.h"
#include "Common/Interface/SoundObject2D.h"
#include "Common/Interface/SoundObject3D.h"
#include "Platform/Audio.h"
#include "Platform/System.h"
#include "support/Folders.h"
#include "support/Packages.h"

namespace {

using support::InFolder;
using support::PackageScope;
using support::TempFolder;

// A short silent mono WAV file.
void WriteWav(const std::string& path) {
    // Opening an ofstream does not create missing folders, so they are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // 800 samples at 8000 per second last 0.1 seconds. With one byte per sample, the sample count
    // is also the data size and the rate is also the byte rate.
    const uint32_t rate = 8000, samples = 800;
    std::ofstream out(path, std::ios::binary);
    // Numbers go out in the machine's byte order, which must be little-endian to match the WAV
    // format.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, and 800 samples bring it to 836.
    u32(36 + samples);
    out.write("WAVEfmt ", 8);
    // A 16-byte format chunk: PCM, one channel, sample rate, byte rate, one byte per frame, 8 bits
    // per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(samples);
    // 8-bit WAV samples are unsigned, so silence is the midpoint 0x80, not 0.
    for (uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>(0x80));
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_package.Loaded()); }

    // The fixture keeps the reference, so a test must not release what it gets here. A failed
    // creation returns null and is not recorded.
    template <class T>
    T* Make(const char* name) {
        T* component = MakeComponentAs<T>(name);
        if (component) m_made.push_back(component);
        return component;
    }
    void TearDown() override {
        // Last made, first released, and all of it before the m_package member is destroyed, as
        // the components' code belongs to that package.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) (*it)->Release();
    }

    PackageScope m_package{"Sound"};
    std::vector<IComponent*> m_made;
};

// The intro's fade-out and the creation walk call Stop and Play of the same track every frame.
TEST_F(SoundTest, StopThenPlayOfTheSameTrackGoesOn) {
    auto* player = Make<MediaPlayer>("MediaPlayer");
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->Init(nullptr), 1);
    player->Play(0, 1);
    EXPECT_EQ(player->GetLayerTrack(MediaPlayer::LAYER_MAIN), 1);
    EXPECT_EQ(player->GetStartCount(), 1);
    // A Play soon after a Stop resumes the same track, so 30 rounds leave the start count at 1.
    for (int frame = 0; frame < 30; ++frame) {
        player->Stop();
        player->Play(0, 1);
    }
    player->Play(0, 1);  // already playing
    EXPECT_EQ(player->GetStartCount(), 1);
    EXPECT_EQ(player->GetLayerKind(MediaPlayer::LAYER_MAIN), 0);
    EXPECT_EQ(player->GetLayerTrack(MediaPlayer::LAYER_MAIN), 1);

    player->Stop();
    // The layer reads as empty at once, although the track could still be resumed. Empty is -1
    // because 0 is a valid kind.
    EXPECT_EQ(player->GetLayerKind(MediaPlayer::LAYER_MAIN), -1);
    EXPECT_EQ(player->GetLayerTrack(MediaPlayer::LAYER_MAIN), 0);
    player->Play(0, 2);  // another track starts from its beginning
    EXPECT_EQ(player->GetLayerTrack(MediaPlayer::LAYER_MAIN), 2);
    EXPECT_EQ(player->GetStartCount(), 2);
}

TEST_F(SoundTest, APlayLongAfterTheStopStartsAgain) {
    auto* player = Make<MediaPlayer>("MediaPlayer");
    ASSERT_EQ(player->Init(nullptr), 1);
    player->Play(0, 3);
    player->Stop();
    // The wait must outlast the time in which a stopped track can be resumed; otherwise the count
    // would stay at 1.
    Platform::Sleep(400);  // longer than any frame
    player->Play(0, 3);
    EXPECT_EQ(player->GetStartCount(), 2);
}

TEST_F(SoundTest, ZoneLayersAndTracks) {
    auto* player = Make<MediaPlayer>("MediaPlayer");
    ASSERT_EQ(player->Init(nullptr), 1);
    player->Stop();  // harmless when nothing plays
    // Kinds 1 and 3 use separate layers, so the same number 7 on both counts as two starts.
    player->Play(1, 7);
    player->Play(3, 7);
    EXPECT_EQ(player->GetLayerKind(MediaPlayer::LAYER_MAIN), 1);
    EXPECT_EQ(player->GetLayerKind(MediaPlayer::LAYER_SECOND), 3);
    EXPECT_EQ(player->GetLayerTrack(MediaPlayer::LAYER_SECOND), 7);
    EXPECT_EQ(player->GetStartCount(), 2);
    player->Stop();
    // Both layers resume after one Stop, each by its own Play, and the count stays at 2.
    player->Play(1, 7);
    player->Play(3, 7);
    EXPECT_EQ(player->GetStartCount(), 2);
    player->Play(0, 5);  // a track replaces both layers
    EXPECT_EQ(player->GetLayerTrack(MediaPlayer::LAYER_MAIN), 5);
    EXPECT_EQ(player->GetLayerKind(MediaPlayer::LAYER_SECOND), -1);
    player->Play(2, 9);  // no such kind
    EXPECT_EQ(player->GetLayerTrack(MediaPlayer::LAYER_MAIN), 5);
    // Layer indexes outside the range read as empty.
    EXPECT_EQ(player->GetLayerKind(-1), -1);
    EXPECT_EQ(player->GetLayerKind(MediaPlayer::NUM_LAYERS), -1);
}

TEST_F(SoundTest, VolumesClamp) {
    auto* player = Make<MediaPlayer>("MediaPlayer");
    auto* mgr = Make<SoundMgr>("SoundMgr");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(mgr, nullptr);
    // NaN must come out as 0. It fails every ordered comparison, so a plain pair of range checks
    // would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {nan, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        player->SetVolume(c.in);
        mgr->SetVolume(c.in);
        EXPECT_EQ(player->GetVolume(), c.out) << c.in;
        EXPECT_EQ(mgr->GetVolume(), c.out) << c.in;
    }
}

TEST_F(SoundTest, AreaAndMapSounds) {
    TempFolder temp;
    std::filesystem::create_directories(temp / "Music");
    // Text after # is ignored. The last two lines, one without numbers and one with a map number
    // too big for 16 bits, must not stop Init or spoil the good entries.
    std::ofstream(temp / "Music/MapSound.txt") << "# map ambient\n1 4\n2 9 # comment\nbad line\n70000 3\n";
    // Declared after temp, so it is destroyed before the folder is.
    InFolder here(temp.Path());
    auto* player = Make<MediaPlayer>("MediaPlayer");
    ASSERT_EQ(player->Init(nullptr), 1);
    EXPECT_EQ(player->GetMapSound(1), 4u);
    EXPECT_EQ(player->GetMapSound(2), 9u);
    // A map without an entry gives 0, while an area number below is returned as it is.
    EXPECT_EQ(player->GetMapSound(3), 0u);
    EXPECT_EQ(player->GetAreaSound(12), 12u);
    const DWORD info[3] = {12, 1, 2};
    player->SetArea(5, info);
    player->Update(16, 777);
    EXPECT_EQ(player->GetArea(), 5);
    EXPECT_EQ(player->GetClock(), 777u);
    player->Reset();
    EXPECT_EQ(player->GetArea(), 0);
}

TEST_F(SoundTest, AmbientOfTheSameValueDoesNotRestart) {
    auto* mgr = Make<SoundMgr>("SoundMgr");
    ASSERT_NE(mgr, nullptr);
    mgr->Init();
    for (int frame = 0; frame < 10; ++frame) mgr->PlayAmbient(4);
    EXPECT_EQ(mgr->GetAmbient(), 4u);
    EXPECT_EQ(mgr->GetAmbientStarts(), 1);
    mgr->PlayAmbient(6);
    EXPECT_EQ(mgr->GetAmbientStarts(), 2);
    mgr->PlayAmbient(0);
    EXPECT_EQ(mgr->GetAmbient(), 0u);
    mgr->PlayAmbient(0);
    // Ambient 0 ends the sound, so 6 counts as a new start even right after it: 4, 6 and 6 again
    // make three.
    mgr->PlayAmbient(6);
    EXPECT_EQ(mgr->GetAmbientStarts(), 3);
    mgr->EnableSound2(0);
    mgr->PlayAmbient(6);
    EXPECT_EQ(mgr->GetAmbientStarts(), 3);
}

TEST_F(SoundTest, SoundsPlayFromTheSoundFolder) {
    TempFolder temp;
    WriteWav(temp / "Sound/SelectMan.wav");
    WriteWav(temp / "Sound/step.wav");
    WriteWav(temp / "Music/1.wav");
    InFolder here(temp.Path());
    auto* mgr = Make<SoundMgr>("SoundMgr");
    if (!mgr->Init()) GTEST_SKIP() << "no audio device";
    auto* voice = Make<SoundObject2D>("SoundObject2D");
    ASSERT_NE(voice, nullptr);
    voice->Play("SelectMan.wav", 1);
    EXPECT_STREQ(voice->GetLastPlayed(), "SelectMan.wav");
    EXPECT_NE(Platform::LastPlayedSound().find("SelectMan.wav"), std::string::npos);

    auto* emitter = Make<SoundObject3D>("SoundObject3D");
    ASSERT_NE(emitter, nullptr);
    mgr->SetVolume(0.8f);
    mgr->SetListener(Vector3(0, 0, 0), Vector3(1, 1, 0));
    emitter->SetPosition(Vector3(15, 0, 0));
    emitter->Play("step.wav", 1, 30);
    // Each Play counts, even while the previous one still sounds.
    emitter->Play("step.wav", 1, 30);  // again while still playing
    EXPECT_EQ(emitter->GetPlayCount(), 2);
    // Distance 15 of a reach of 30 leaves half of the manager's volume: 0.8 * (1 - 15/30) = 0.4.
    EXPECT_NEAR(emitter->GetLastVolume(), 0.4f, 1e-5f);
    EXPECT_NE(Platform::LastPlayedSound().find("step.wav"), std::string::npos);
    emitter->SetPosition(Vector3(0, 40, 0));
    emitter->Play("step.wav", 1, 30);
    EXPECT_EQ(emitter->GetLastVolume(), 0.0f);  // out of reach
    // A reach of 0 turns the fading off, so the full 0.8 is heard at distance 40.
    emitter->Play("step.wav", 1, 0);
    EXPECT_NEAR(emitter->GetLastVolume(), 0.8f, 1e-5f);  // everywhere
    mgr->EnableSound(0);
    emitter->Play("step.wav", 1, 0);
    EXPECT_EQ(emitter->GetLastVolume(), 0.0f);

    auto* player = Make<MediaPlayer>("MediaPlayer");
    ASSERT_EQ(player->Init(nullptr), 1);
    player->Play(0, 1);
    EXPECT_NE(Platform::LastPlayedSound().find("1.wav"), std::string::npos);
}

TEST_F(SoundTest, TheInstallationsMusicAndSoundsLoad) {
    InFolder here(support::StageFolder());
    auto* mgr = Make<SoundMgr>("SoundMgr");
    if (!mgr->Init()) GTEST_SKIP() << "no audio device";
    auto* player = Make<MediaPlayer>("MediaPlayer");
    ASSERT_EQ(player->Init(nullptr), 1);
    EXPECT_EQ(player->GetMapSound(1), 1u);
    // Kind 0 plays the plain number; kinds 1 and 3 use the map number padded to four digits, kind
    // 3 with _2 added. Neighbouring entries differ, so a name left from the previous Play fails
    // the check.
    const struct {
        int kind;
        WORD track;
        const char* file;
    } music[] = {{0, 1, "Music/1.wav"}, {0, 2, "Music/2.wav"}, {0, 3, "Music/3.wav"}, {0, 5, "Music/5.wav"},
                 {1, 1, "Music/Map0001.wav"}, {3, 1, "Music/Map0001_2.wav"}};
    for (const auto& m : music) {
        player->Play(m.kind, m.track);
        EXPECT_EQ(Platform::LastPlayedSound(), m.file);
    }
    for (const char* file : {"Sound/SelectMan.wav", "Sound/SelectWoman.wav", "Sound/etc_nul_0012.wav",
                             "Sound/Ambient/1.wav", "Sound/Ambient/2.wav"}) {
        const Platform::SoundId sound = Platform::LoadSound(file);
        EXPECT_NE(sound, 0) << file;
        Platform::FreeSound(sound);
    }
    mgr->PlayAmbient(2);
    EXPECT_EQ(Platform::LastPlayedSound(), "Sound/Ambient/2.wav");
}

TEST_F(SoundTest, ObjectsAreSilentWithoutAManager) {
    auto* emitter = Make<SoundObject3D>("SoundObject3D");
    auto* voice = Make<SoundObject2D>("SoundObject2D");
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(voice, nullptr);
    emitter->Play("step.wav", 1, 30);
    voice->Play("SelectWoman.wav", 1);
    // A null name is ignored and not counted, so the play count stays at 1.
    voice->Play(nullptr, 1);
    EXPECT_EQ(emitter->GetLastVolume(), 0.0f);
    EXPECT_EQ(voice->GetPlayCount(), 1);
    emitter->Stop();
    voice->Stop();
}

// Run in a fresh process: the audio device must not have been opened before.
void UseEverythingAfterAFailedInit() {
    // Set before the package is loaded, so that SDL finds no usable driver when the manager opens
    // the device.
    setenv("SDL_AUDIODRIVER", "vd-no-such-driver", 1);
    PackageScope package("Sound");
    auto* mgr = MakeComponentAs<SoundMgr>("SoundMgr");
    // Each failure has its own exit code: 2 for the manager, 3 for the player, 4 for wrong state
    // at the end.
    if (!mgr || mgr->Init() != 0) std::exit(2);
    mgr->SetListener(Vector3(0, 0, 0), Vector3(1, 1, 0));
    mgr->EnableSound(1);
    mgr->EnableSound2(0);
    mgr->EnableSound2(1);
    mgr->SetVolume(3.0f);
    mgr->PlayAmbient(4);
    mgr->PlayAmbient(4);
    auto* emitter = MakeComponentAs<SoundObject3D>("SoundObject3D");
    emitter->SetPosition(Vector3(1, 2, 3));
    emitter->Play("step.wav", 1, 30);
    auto* voice = MakeComponentAs<SoundObject2D>("SoundObject2D");
    voice->Play("SelectWoman.wav", 1);
    auto* player = MakeComponentAs<MediaPlayer>("MediaPlayer");
    if (player->Init(nullptr) != 1) std::exit(3);
    player->Play(0, 1);
    player->Stop();
    player->Play(0, 1);
    player->Update(10, 0);
    // The state is kept without a device: volume 3 is clamped to 1, and the repeated ambient and
    // the resumed track each count one start.
    const bool ok = mgr->GetVolume() == 1.0f && mgr->GetAmbientStarts() == 1 && emitter->GetLastVolume() == 0.0f &&
                    player->GetStartCount() == 1;
    // std::exit does not destroy local objects, so the components are released by hand.
    player->Release();
    voice->Release();
    emitter->Release();
    mgr->Release();
    std::exit(ok ? 0 : 4);
}

TEST(SoundMgrFailure, CallsAreHarmlessAfterAFailedInit) {
    // The threadsafe style starts the test program anew for the child, so it does not inherit a
    // device opened by earlier tests, and the changed environment variable stays in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(UseEverythingAfterAFailedInit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
