// The effect reader, the effect index and the light reader on any bytes (the first byte chooses): what
// they take stays inside their bounds.
#include <cmath>
#include <cstdint>
#include <string>

#include "Packages/World/DayLight.h"
#include "Packages/World/EffectFile.h"

namespace {

// A trap, unlike assert, stays in builds with NDEBUG, so a broken rule stops every kind of fuzz
// run.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Byte 0 only chooses the reader, so a one-byte input gives that reader an empty text.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A first byte of 7 gives 7 % 3 = 1 and goes to the effect index.
    switch (data[0] % 3) {
    case 0: {
        world::EffectDesc effect;
        std::string error;
        if (!effect.Parse(text, &error)) {
            Check(!error.empty());
            break;
        }
        Check(effect.dwLength >= 1 && effect.dwLength <= world::EFFECT_MAX_LENGTH);
        Check(std::isfinite(effect.fSpeed) && effect.fSpeed >= 0.5f);
        Check(effect.vecElements.size() <= world::EFFECT_MAX_ELEMENTS);
        for (const world::EffectElement& e : effect.vecElements) {
            // The strict comparison rules out empty spans, and the bound on dwTo keeps each span
            // inside the effect.
            Check(e.dwFrom < e.dwTo && e.dwTo <= effect.dwLength);
            Check(e.nCount >= 1 && e.nCount <= world::EFFECT_MAX_PARTICLES);
            Check(std::isfinite(e.fSize) && e.fSize > 0.0f && std::isfinite(e.fSpin) && std::isfinite(e.fRise));
            Check(e.strModel.find("..") == std::string::npos && e.strModel.find('/') == std::string::npos);
        }
        break;
    }
    case 1: {
        world::EffectIndex index;
        index.Parse(text);
        for (const auto& [name, file] : index.mapFile) {
            Check(!name.empty() && !file.empty() && file.size() <= 63);
            Check(file.find("..") == std::string::npos && file.find('/') == std::string::npos && file.find('\\') == std::string::npos);
        }
        break;
    }
    default: {
        world::DayLight light;
        // The result is not looked at: At must give a usable light even after a text that Parse
        // refused.
        light.Parse(text, nullptr);
        // Runs over two days, so At is also asked for minutes at and past MINUTES_PER_DAY.
        for (DWORD minute = 0; minute < world::MINUTES_PER_DAY * 2; minute += 97) {
            const world::LightState s = light.At(minute);
            Check(s.dwAmbient <= 0xFFFFFF && s.dwSun <= 0xFFFFFF);
            Check(std::isfinite(s.vDirection.x) && std::isfinite(s.vDirection.y) && std::isfinite(s.vDirection.z));
            // The direction must be a unit vector to within a thousandth: a length of 1.0005
            // passes, 1.002 traps.
            Check(std::fabs(s.vDirection.Length() - 1.0f) < 1.0e-3f);
        }
        break;
    }
    }
    return 0;
}
