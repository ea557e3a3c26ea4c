/*
 * Parses a zone's light text into a day state, a night state and a dusk sky colour, and blends
 * them for a given minute. Parse replaces the stored light only once the whole text has been
 * accepted. At then takes the day's share from DayShare and mixes colours and sun direction by it.
 */
#include "DayLight.h"

#include <algorithm>
#include "TextFile.h"

namespace world {
namespace {

// Blends each 8-bit channel on its own; the added 0.5 rounds to nearest. From 0x28 to 0x60 at t =
// 0.5: 40 + 28 + 0.5 = 68.5, cut to 68.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(ca + (cb - ca) * t + 0.5f) << shift;
    }
    return out;
}

bool ParseState(const TextFile& in, LightState* state) {
    Vector3 d;
    // A direction of almost no length is refused, since it could not be made a unit vector.
    if (in.Count() != 6 || !in.Colour(1, &state->dwAmbient) || !in.Colour(2, &state->dwSun) || !in.Float(3, &d.x, 1000.0f) ||
        !in.Float(4, &d.y, 1000.0f) || !in.Float(5, &d.z, 1000.0f) || d.LengthSq() < 1.0e-6f)
        return false;
    state->dwAmbient &= 0xFFFFFF;
    state->dwSun &= 0xFFFFFF;
    state->vDirection = d.Normalized();
    return true;
}

}  // namespace

DayLight::DayLight()
    : m_day{0x606060, 0xFFF4E0, Vector3(0.3f, 0.5f, -1.0f).Normalized(), 0x8CB8E8},
      m_night{0x283048, 0x405078, Vector3(-0.3f, 0.4f, -1.0f).Normalized(), 0x0A1022},
      m_dwDusk(0xD88C64) {}

bool DayLight::Parse(std::string_view text, std::string* error) {
    TextFile in(text);
    if (!in.ReadHeader(LIGHT_HEADER, LIGHT_VERSION)) {
        if (error) *error = "not a light file";
        return false;
    }
    // Work on copies, so an error further down leaves the current light whole. Without a sky line
    // the current sky colours carry over.
    LightState day = m_day, night = m_night;
    uint32_t dusk = m_dwDusk;
    bool haveDay = false, haveNight = false;
    while (in.NextLine()) {
        const std::string_view key = in.Word(0);
        if (key == "sky") {
            if (in.Count() != 4 || !in.Colour(1, &day.dwSky) || !in.Colour(2, &dusk) || !in.Colour(3, &night.dwSky)) {
                if (error) *error = in.Error("not a sky line of three colours");
                return false;
            }
            continue;
        }
        LightState* target = key == "day" ? &day : key == "night" ? &night : nullptr;
        if (!target || !ParseState(in, target)) {
            if (error) *error = in.Error("not a day or night line of two colours and a direction");
            return false;
        }
        (key == "day" ? haveDay : haveNight) = true;
    }
    if (!haveDay) {
        if (error) *error = "no day line";
        return false;
    }
    m_day = day;
    m_night = night;
    m_day.dwSky &= 0xFFFFFF;
    m_night.dwSky &= 0xFFFFFF;
    m_dwDusk = dusk & 0xFFFFFF;
    m_bNight = haveNight;
    return true;
}

// Minutes past a day wrap round. 6:00 gives (6 - 5) / 2 = 0.5 and 18:30 gives (19 - 18.5) / 2 =
// 0.25.
float DayLight::DayShare(DWORD minute) {
    const float hour = static_cast<float>(minute % MINUTES_PER_DAY) / 60.0f;
    if (hour >= 7.0f && hour <= 17.0f) return 1.0f;
    if (hour >= 19.0f || hour <= 5.0f) return 0.0f;
    return hour < 12.0f ? (hour - 5.0f) / 2.0f : (19.0f - hour) / 2.0f;
}

LightState DayLight::At(DWORD minute) const {
    if (!m_bNight) return m_day;
    const float t = DayShare(minute);
    LightState s;
    s.dwAmbient = Mix(m_night.dwAmbient, m_day.dwAmbient, t);
    s.dwSun = Mix(m_night.dwSun, m_day.dwSun, t);
    s.vDirection = (m_night.vDirection * (1.0f - t) + m_day.vDirection * t).Normalized();
    if (s.vDirection == Vector3()) s.vDirection = m_day.vDirection;
    // Each half of the change gets the full range of the mix: t = 0.25 is midway from night to
    // dusk, t = 0.75 midway from dusk to day, and t = 0.5 exactly dusk.
    s.dwSky = t < 0.5f ? Mix(m_night.dwSky, m_dwDusk, t * 2.0f) : Mix(m_dwDusk, m_day.dwSky, t * 2.0f - 1.0f);
    return s;
}

}  // namespace world
