// The zone's light by the world clock, read from "Map/<file>" ("Light.txt", "indoor.txt"): text lines of
// words as the zones are (see TextFile).
//
//   VDLIGHT 1                                   the first line
//   day <ambient 0xRRGGBB> <sun 0xRRGGBB> <x> <y> <z>
//                                               the light of the day, the sun shining along (x, y, z)
//   night <ambient> <sun> <x> <y> <z>           the light of the night; without it the light is the
//                                               day's at every hour (indoor light)
//   sky <day 0xRRGGBB> <dusk> <night>           the colour behind the world by day, at dawn and dusk
//                                               (6:00 and 18:00) and by night (optional; without a
//                                               night line the day's at every hour)
//
// The clock counts the minutes of the day: day light from 7:00 to 17:00, night light from 19:00 to 5:00,
// and the one turning into the other in the two hours between; the sky passes through its dusk colour
// half-way.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

namespace world {

constexpr char LIGHT_HEADER[] = "VDLIGHT";
constexpr int LIGHT_VERSION = 1;
constexpr DWORD MINUTES_PER_DAY = 24 * 60;

struct LightState {
    uint32_t dwAmbient;  // RGB
    uint32_t dwSun;      // RGB
    Vector3 vDirection;  // unit
    uint32_t dwSky;      // RGB, behind the world
};

class DayLight {
public:
    // The light before any file: a sunny day and a blue night.
    DayLight();
    // False, with what is wrong, when the text is not a light file or is damaged; the light then stays.
    bool Parse(std::string_view text, std::string* error);
    bool HasNight() const { return m_bNight; }
    // The light at a minute of the day.
    LightState At(DWORD minute) const;
    // How much of the day's light there is at a minute: 1 by day, 0 by night.
    static float DayShare(DWORD minute);

private:
    LightState m_day, m_night;
    uint32_t m_dwDusk;
    bool m_bNight = true;
};

}  // namespace world
