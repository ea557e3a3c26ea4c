// The special body kind: a fixed set of body parts and nothing else worn, for the own character and for
// the others the server announces alike.
#pragma once
#include "Common/Interface/World.h"

constexpr BYTE SPECIAL_BODY_KIND = 2;

// The six fixed parts; the equipment, the mount and the guild stay as the record has them (zero).
inline void WearSpecialBody(InfoCharacter& info) {
    info.wLook = 10373;
    info.wFace = 10372;
    info.wPart1 = 10374;
    info.wUpper = 10375;
    info.wPart2 = 10376;
    info.wPart0 = 10377;
}
