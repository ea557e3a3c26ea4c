// The selection stage's scenery, in the game's space (z up, the camera looking along +y at the three
// slots, whose characters stand at z 4.011): a stone dais with a step down to the front, a plate under
// each slot, two pillars with their torches, and behind them the lit back wall with an arch open onto the
// night and two banners. Boxes only, each colour a mesh of its own, written to glTF through GltfWriter.h.
#pragma once
#include <cstdint>
#include <vector>

#include "GltfWriter.h"

namespace stage {

using Piece = gltf::BoxPiece;

// The slots' places on the dais (x, y), as the selection scene puts its characters.
constexpr float SLOT_X[3] = {2.344f, 0.207f, -1.93f};
constexpr float SLOT_Y = 0.604f;
constexpr float TOP = 4.0f;  // the dais's top, under the characters' feet

inline std::vector<Piece> FloorPieces() {
    std::vector<Piece> p = {
        {{-4.0f, -1.5f, 3.6f}, {4.5f, 3.0f, TOP}, 0xFF5A4632},          // the dais
        {{-4.3f, -2.0f, 3.3f}, {4.8f, -1.5f, 3.75f}, 0xFF4A3A2A},       // the step in front
        {{-4.1f, -1.55f, 3.95f}, {4.6f, -1.45f, 4.02f}, 0xFF8A7A64},    // the dais's front edge
    };
    for (float x : SLOT_X) {
        p.push_back({{x - 0.62f, SLOT_Y - 0.62f, TOP}, {x + 0.62f, SLOT_Y + 0.62f, TOP + 0.004f}, 0xFF6E5E4C});
        p.push_back({{x - 0.5f, SLOT_Y - 0.5f, TOP}, {x + 0.5f, SLOT_Y + 0.5f, TOP + 0.008f}, 0xFF9A8A70});
    }
    for (float x : {-3.6f, 4.1f}) {
        p.push_back({{x - 0.3f, 2.3f, TOP}, {x + 0.3f, 2.9f, TOP + 0.25f}, 0xFF6A5A48});        // the base
        p.push_back({{x - 0.22f, 2.38f, TOP + 0.25f}, {x + 0.22f, 2.82f, 7.2f}, 0xFF7A6A58});  // the shaft
        p.push_back({{x - 0.3f, 2.3f, 7.2f}, {x + 0.3f, 2.9f, 7.45f}, 0xFF6A5A48});            // the capital
        p.push_back({{x - 0.06f, 2.2f, 5.7f}, {x + 0.06f, 2.38f, 5.82f}, 0xFF3A2A1A});        // the torch's holder
        p.push_back({{x - 0.07f, 2.16f, 5.82f}, {x + 0.07f, 2.3f, 6.05f}, 0xFFFFC060});       // its flame
    }
    return p;
}

inline std::vector<Piece> BackdropPieces() {
    return {
        {{-4.0f, 3.0f, 4.0f}, {-1.3f, 3.3f, 7.5f}, 0xFF7A7A9A},   // the wall left of the arch
        {{1.8f, 3.0f, 4.0f}, {4.5f, 3.3f, 7.5f}, 0xFF7A7A9A},     // right of it
        {{-1.3f, 3.0f, 6.6f}, {1.8f, 3.3f, 7.5f}, 0xFF7A7A9A},    // over it
        {{-1.3f, 3.25f, 4.0f}, {1.8f, 3.3f, 6.6f}, 0xFF1E2446},   // the night through the arch
        {{-1.45f, 2.95f, 4.0f}, {-1.3f, 3.3f, 6.75f}, 0xFF9A9AB4},  // the arch's frame
        {{1.8f, 2.95f, 4.0f}, {1.95f, 3.3f, 6.75f}, 0xFF9A9AB4},
        {{-1.45f, 2.95f, 6.6f}, {1.95f, 3.3f, 6.75f}, 0xFF9A9AB4},
        {{-0.4f, 3.2f, 5.9f}, {-0.3f, 3.24f, 6.0f}, 0xFFE8E8FF},  // two stars
        {{0.9f, 3.2f, 5.4f}, {0.98f, 3.24f, 5.48f}, 0xFFE8E8FF},
        {{-2.9f, 2.96f, 5.0f}, {-2.3f, 3.0f, 7.2f}, 0xFF8A2020},  // the banners
        {{2.8f, 2.96f, 5.0f}, {3.4f, 3.0f, 7.2f}, 0xFF8A2020},
        {{-2.75f, 2.95f, 6.4f}, {-2.45f, 2.96f, 6.7f}, 0xFFD8B040},  // their emblems
        {{2.95f, 2.95f, 6.4f}, {3.25f, 2.96f, 6.7f}, 0xFFD8B040},
    };
}

// The scenery: one mesh per colour, each on a node of its own.
inline gltf::Document Scenery(const std::vector<Piece>& pieces) { return gltf::BoxModel(pieces, "scenery"); }

}  // namespace stage
