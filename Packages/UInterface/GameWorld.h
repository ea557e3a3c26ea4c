// The world around the own character: the map, the mini-map with its markers, the direction indicator
// and the game scene's camera.
//
// Choices of this GUI: the markers are dropped when the mini-map changes; a cell already marked is not
// added twice. The camera is only kept: it ends with the game scene, so nothing here uses it.
// On the game screen: "DLG_MINIMAP" is shown while a mini-map is set (not 0); its "MAP_MINIMAP" draws
// the zone's picture "Map/minimap%04d.bmp" of the map id (the map maker's: ground, roads, water and
// walls, north up; a bare grid when there is none) with the markers and the own cell on it.
#pragma once
#include "GameState.h"

namespace gui {

class GameWorld : public GameState {
public:
    explicit GameWorld(Toolkit& toolkit) : GameState(toolkit) {}

    void SetMapId(WORD map);
    void SetMiniMap(int map);
    void AddMarker(int x, int y);
    void SetDirection(float dx, float dy);
    void SetCamera(IComponent* camera) { m_pCamera = camera; }
    void SetPlayerCell(int x, int y);
    void OnModeSet() override;

    // "camera" 0/1; "markers" x y.
    bool Value(const std::string& name, std::string* out) const override;
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    void ShowMap();
    void ShowLists() override;

    std::vector<std::string> m_markers;
    std::vector<POINT> m_points;
    POINT m_self{-1, -1};
    int m_nMiniMap = 0;
    IComponent* m_pCamera = nullptr;
};

}  // namespace gui
