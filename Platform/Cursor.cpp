#include "Platform/Cursor.h"
#include <SDL.h>
#include <atomic>
#include "Platform/Internal.h"

namespace Platform {
namespace {
std::atomic<CursorShape> g_asked{CursorShape::Arrow};
// Made on first use; SDL frees its cursors when video shuts down, so these go with it.
SDL_Cursor* g_cursors[2] = {};
}  // namespace

void SetCursorShape(CursorShape shape) {
    g_asked = shape;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Cursor*& cursor = g_cursors[shape == CursorShape::Hand ? 1 : 0];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(shape == CursorShape::Hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
    if (cursor) SDL_SetCursor(cursor);
}

CursorShape CursorShapeAsked() { return g_asked; }

namespace Internal {
void ShutdownCursors() {
    for (SDL_Cursor*& cursor : g_cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    g_asked = CursorShape::Arrow;
}
}  // namespace Internal
}  // namespace Platform
