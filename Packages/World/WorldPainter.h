// How the World draws: through "Model" components (the unit shape "Map/unit.mod" coloured and scaled for
// the ground, water, sparks, squares, rain and traces; the zone's object models), the Scene's text, and
// the effects' pictures on squares blended through the Scene's renderer.
// The ground is cut once per zone into tiles: flat runs of one colour merged into rectangles, sloping
// cells on their own, tilted. Only what lies within the view distance of the view position is drawn.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "Common/ComponentRef.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/World.h"
#include "WorldLog.h"
#include "Zone.h"

class Scene;

namespace world {

constexpr char UNIT_SHAPE_FOLDER[] = "Map";
constexpr char UNIT_SHAPE_FILE[] = "unit.mod";
constexpr uint32_t WATER_COLOUR = 0x8C2E6EC8;

class WorldPainter {
public:
    explicit WorldPainter(WorldLog* log) : m_pLog(log) {}

    void Bind(Scene* scene) { m_pScene = scene; }
    Scene* GetScene() const { return m_pScene; }
    // Cuts the zone's ground into tiles and places its objects.
    void SetZone(const Zone& zone);
    // Drops every model held (before the World ends).
    void Release();

    void BeginFrame(const Vector3& view, float distance);
    bool IsNear(const Vector3& p, float margin = 0.0f) const;
    void DrawGround();
    void DrawObjects();

    // The unit shape (a cube of side 1 about the origin) under a matrix.
    void DrawShape(const Matrix4& world, uint32_t colour, int* counter);
    // A box between two points, width thick (a rain streak, a trace's segment).
    void DrawBar(const Vector3& a, const Vector3& b, float width, uint32_t colour, int* counter);
    // A model "folder/file" (with its clip when given, at that time) under a matrix; false when missing.
    bool DrawModel(const char* folder, const std::string& file, const std::string& clip, const Matrix4& world,
                   uint32_t colour, DWORD time, int* counter);
    // The picture "Effect/<file>" on the unit square of the xy plane under a matrix, tinted, blended and
    // unlit; false when there is no renderer or no such picture (logged once).
    bool DrawPicture(const std::string& file, const Matrix4& world, uint32_t colour, int* counter);
    // A line of text centred over a world point.
    void DrawLabel(const Vector3& position, const std::string& text, uint32_t colour);
    // The rotation that turns the camera's way: squares drawn with it face the camera.
    Matrix4 CameraFacing() const;

    WorldDrawCounts& Counts() { return m_counts; }

private:
    struct Tile {
        Matrix4 world;
        Vector3 centre;
        float radius;
        uint32_t colour;
    };
    struct Placed {
        Model* pModel;
        Matrix4 world;
        Vector3 position;
        uint32_t dwTint;
    };
    Model* GetModel(const char* folder, const std::string& file, const std::string& clip);
    Model* UnitShape();
    void CutGround(const Zone& zone);
    void CutWater(const Zone& zone);

    WorldLog* m_pLog;
    Scene* m_pScene = nullptr;  // borrowed
    ComponentRef<Model> m_pUnit;
    bool m_bUnitTried = false;
    std::map<std::string, ComponentRef<Model>> m_mapModel;  // "folder/file|clip"; empty when it failed
    std::vector<Tile> m_vecGround, m_vecWater;
    std::vector<Placed> m_vecObject;
    Vector3 m_vView;
    float m_fDistance = 48.0f;
    WorldDrawCounts m_counts;
};

}  // namespace world
