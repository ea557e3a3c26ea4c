// A named effect of the World, read from "Effect/<name>" (a name that does not end in ".fxo" gets it),
// or from the file that the index "Effect/effects.txt" gives the name. Both are text lines of words as
// the zones are (see TextFile).
//
// The effect file:
//   VDFX 1                                           the first line
//   length <ms>                                      one play, 1 to 60000 (default 1000); a lasting
//                                                    effect plays again and again
//   speed <units per second>                         a missile's flight, 0.5 to 1000 (default 15)
//   particles <count> <0xAARRGGBB> <size> <speed> <rise> <from ms> <to ms> [<picture>]
//                                                    up to 64 sparks flying out from the centre, each its
//                                                    own way, rising by rise units a second
//   billboard <0xAARRGGBB> <size> <rise> <from> <to> [<picture>]   a square turned to the camera, rising
//   decal <0xAARRGGBB> <radius> <spin> <from> <to> [<picture>]     a flat square on the ground, turning
//                                                    by spin degrees a second
//   model <file> <clip or -> <scale> <from> <to>      a model "Effect/<file>" playing its clip "Effect/<clip>"
// At most 16 elements. Each shows from its start to its end within the play and fades out over its last
// quarter. Sparks, squares and decals are the World's unit shape ("Map/unit.mod") coloured; with a
// picture ("Effect/<picture>", a TGA with alpha) they are that picture on a square, tinted by the colour
// and blended over the scene, unlit, the sparks turned to the camera.
//
// The index: lines "<file> <name>", the file a plain name below "Effect/", the name the rest of the line
// (blanks inside it kept) in the bytes the game uses (code page 949); '#' begins a comment line.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include "Platform/WinTypes.h"

namespace world {

constexpr char EFFECT_HEADER[] = "VDFX";
constexpr int EFFECT_VERSION = 1;
constexpr DWORD EFFECT_DEFAULT_LENGTH = 1000;
constexpr DWORD EFFECT_MAX_LENGTH = 60000;
constexpr float EFFECT_DEFAULT_SPEED = 15.0f;
constexpr size_t EFFECT_MAX_ELEMENTS = 16;
constexpr int EFFECT_MAX_PARTICLES = 64;

enum class EffectElementKind { Particles, Billboard, Decal, Model };

struct EffectElement {
    EffectElementKind kind = EffectElementKind::Decal;
    uint32_t dwColour = 0xFFFFFFFF;
    int nCount = 1;        // particles
    float fSize = 1.0f;    // spark or square size, decal radius, model scale
    float fSpeed = 0.0f;   // particles
    float fRise = 0.0f;    // particles, billboard
    float fSpin = 0.0f;    // decal
    DWORD dwFrom = 0, dwTo = 0;
    std::string strModel, strClip;  // model ("" no clip)
    std::string strPicture;         // particles, billboard, decal: "" the unit shape
};

struct EffectDesc {
    DWORD dwLength = EFFECT_DEFAULT_LENGTH;
    float fSpeed = EFFECT_DEFAULT_SPEED;
    std::vector<EffectElement> vecElements;

    // False, with the line and what is wrong, when the text is not an effect or is damaged.
    bool Parse(std::string_view text, std::string* error);
};

// The index: name -> file. Damaged lines are skipped and counted.
struct EffectIndex {
    std::map<std::string, std::string> mapFile;
    int nBadLines = 0;
    void Parse(std::string_view text);
};

// The file below "Effect/" that a name means without the index; "" for a name that cannot be a file.
std::string EffectFileName(std::string_view name);

}  // namespace world
