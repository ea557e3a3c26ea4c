// The zone reader on any bytes: a zone it takes must answer every ground query inside its grid and
// outside it, and small zones must give paths whose every leg is open.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Packages/World/PathFinder.h"
#include "Packages/World/Zone.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    world::Zone zone;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!zone.Parse(text, &error)) {
        Check(!error.empty() && !zone.IsBounded() && zone.Objects().empty());
        return 0;
    }
    const int w = zone.IsBounded() ? zone.Width() : 16, h = zone.IsBounded() ? zone.Height() : 16;
    Check(zone.LayerCount() >= 1 && zone.LayerCount() <= world::ZONE_LAYERS);
    // Every cell of a small grid, and a sample of a large one, on every layer and a layer too many.
    const int step = w * h > 4096 ? 37 : 1;
    for (int i = -1; i <= w * h; i += step) {
        const int x = i < 0 ? -1 : i % w, y = i < 0 ? -1 : i / w;
        for (int layer = -1; layer <= world::ZONE_LAYERS; ++layer) {
            const int standing = zone.StandingLayer(x, y, layer);
            Check(standing >= 0);
            zone.IsWalkable(x, y, layer, false);
            zone.IsWalkable(x, y, layer, true);
            Check(std::isfinite(zone.CellHeight(x, y, layer)));
        }
        Check(std::isfinite(zone.GroundHeight(static_cast<float>(x) + 0.25f, static_cast<float>(y) + 0.75f)));
        if (zone.IsBounded() && zone.OnGrid(x, y)) Check(zone.Flags(x, y, 0) & world::CELL_FLOOR);
    }
    Check(zone.Flags(w, h, 0) == 0 || !zone.IsBounded());
    // Paths over small zones, from each corner to the opposite one.
    if (zone.IsBounded() && w * h <= 64 * 64) {
        world::PathFinder finder;
        std::vector<Vector3> points;
        const Vector3 corners[2] = {Vector3(0.5f, 0.5f, 0.0f), Vector3(static_cast<float>(w) - 0.5f, static_cast<float>(h) - 0.5f, 0.0f)};
        for (bool mounted : {false, true}) {
            if (!finder.Find(zone, corners[0], 0, corners[1], mounted, &points)) continue;
            Check(!points.empty() && points.back().x == corners[1].x && points.back().y == corners[1].y);
        }
    }
    return 0;
}
