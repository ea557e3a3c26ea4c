// The shadow component "Shadow": one shadow shared by many creatures (the own character's, all other
// characters', all monsters', an NPC's, a mercenary's). A blob shadow is a dark patch drawn with the
// creature's matrix; a projected one flattens the creature's models onto the ground along the light.
// Creatures collect their casters in their Update, one set per position given to BeginCasters, before
// any of them renders the shadow; Terrain::ProjectShadow then chooses the set of a position and the
// ground under it, and Render draws that set.
#pragma once
#include "Common/Component.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class Model;

class Shadow : public IComponent {
public:
    enum { TYPE_MONSTER = 1, TYPE_CHARACTER = 3 };

    // 3 for characters, 1 for monsters and mercenaries (before Init).
    virtual void SetType(int type) = 0;
    // The option given: 0 makes a blob shadow, anything else a projected one. 0 on failure.
    virtual BOOL Init(int option) = 0;
    virtual BOOL IsProjected() = 0;

    // A new caster set for the creature at that position (replacing the one there), its models as they
    // were posed just before AddCaster (matrix and animation), and the animation time of the set (Update).
    virtual void BeginCasters(const Vector3& position) = 0;
    virtual void AddCaster(Model* model) = 0;
    virtual void EndCasters(const Vector3& position) = 0;
    virtual void Update(DWORD time) = 0;

    // Chooses the set collected at that position and the ground height under it (Terrain::ProjectShadow).
    virtual void Project(const Vector3& position, float groundHeight) = 0;
    // Projected: the chosen set (else the last collected) flattened by the frustum's shadow matrix (a
    // flattening onto z = 0 along the light; the identity for the scene's own light). Blob: a patch at the
    // matrix (its x, y plane is the ground).
    virtual void Render(const Matrix4& matrix) = 0;

    // For tests: the sets held and the casters of the set at a position.
    virtual int GetCasterSetCount() = 0;
    virtual int GetCasterCount(const Vector3& position) = 0;
};
