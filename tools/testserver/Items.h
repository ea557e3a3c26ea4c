// Item ids of the installation's item catalogue that the test server dresses its characters in: the
// game reads a character's looks and parts as these ids.
#pragma once
#include <cstdint>

namespace testserver::items {

constexpr uint16_t kHair = 10011, kFaceA = 10001, kFaceB = 10002;
// The bare parts a character wears when it wears nothing else.
constexpr uint16_t kHands = 10091, kShirt = 10092, kTrousers = 10093, kFeet = 10094;
constexpr uint16_t kJacket = 2001, kLeggings = 2002, kHelmet = 2101, kShield = 2201, kSword = 1001;

}  // namespace testserver::items
