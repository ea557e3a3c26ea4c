// The mouse pointer's shape over the program's windows.
#pragma once

namespace Platform {
enum class CursorShape { Arrow, Hand };
// Shows the shape from now on (call on the windows' thread). A video driver without such pointers (the
// headless one) keeps its own, but the shape is still remembered.
void SetCursorShape(CursorShape shape);
// The shape last asked for (the arrow until one is asked, and again after video shuts down).
CursorShape CursorShapeAsked();
}  // namespace Platform
