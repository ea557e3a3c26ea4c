// wavemaker: writes a soft tone as a WAV file, the stand-in sounds and music of the installation.
//   wavemaker <out.wav> <milliseconds> <frequency Hz>...
// Several frequencies sound together as a chord; the tone fades in and out so that a loop has no click.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Samples per second. With one byte per sample it is also the bytes per second in the header, and
// half of it bounds the frequencies.
constexpr uint32_t RATE = 11025;

// Low byte first, as WAV wants it, whatever the machine's own order: 0x1234 is written as 34 12.
void U16(std::string* out, uint16_t v) {
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>(v >> 8));
}
void U32(std::string* out, uint32_t v) {
    U16(out, static_cast<uint16_t>(v & 0xFFFF));
    U16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: wavemaker <out.wav> <milliseconds> <frequency Hz>...\n");
        return 2;
    }
    const long ms = std::strtol(argv[2], nullptr, 10);
    // Text that is no number reads as 0 and is refused here. The upper bound keeps RATE * ms at
    // 661,500,000 or less, within 32 bits.
    if (ms <= 0 || ms > 60000) {
        std::fprintf(stderr, "wavemaker: bad length %s\n", argv[2]);
        return 2;
    }
    std::vector<double> tones;
    for (int i = 3; i < argc; ++i) {
        double f = std::strtod(argv[i], nullptr);
        if (f <= 0 || f > RATE / 2) {
            std::fprintf(stderr, "wavemaker: bad frequency %s\n", argv[i]);
            return 2;
        }
        tones.push_back(f);
    }
    const uint32_t samples = static_cast<uint32_t>(RATE * ms / 1000);
    const uint32_t fade = samples / 8;
    std::string wav = "RIFF";
    // The bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data chunk's
    // header, then the samples.
    U32(&wav, 36 + samples);
    wav += "WAVEfmt ";
    U32(&wav, 16);
    U16(&wav, 1);  // PCM
    U16(&wav, 1);  // mono
    U32(&wav, RATE);
    U32(&wav, RATE);
    U16(&wav, 1);
    U16(&wav, 8);
    wav += "data";
    U32(&wav, samples);
    const double pi = 3.14159265358979;
    for (uint32_t n = 0; n < samples; ++n) {
        double v = 0;
        for (double f : tones) v += std::sin(2 * pi * f * n / RATE);
        // The mean keeps a chord of any size within -1 to 1.
        v /= static_cast<double>(tones.size());
        double envelope = 1.0;
        // Below 8 samples the fade is 0, and the test avoids dividing by it.
        if (fade && n < fade) envelope = static_cast<double>(n) / fade;
        if (fade && samples - n < fade) envelope = static_cast<double>(samples - n) / fade;
        // 8-bit WAV samples are unsigned with silence at 128, so the tone stays between 68 and
        // 188.
        wav.push_back(static_cast<char>(static_cast<uint8_t>(128 + std::lround(v * envelope * 60))));
    }
    const std::string temp = std::string(argv[1]) + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "wavemaker: cannot write %s\n", argv[1]);
        return 1;
    }
    bool ok = std::fwrite(wav.data(), 1, wav.size(), out) == wav.size();
    // Closed even after a short write, and a failed close counts as a failed write.
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), argv[1]) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "wavemaker: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
