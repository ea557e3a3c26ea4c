// Makes SDL objects of its own the way the launcher's runs do (dummy drivers) and, given "leak", drops one
// without freeing it: the leak suppressions of those runs must not hide it.
#include <SDL.h>

#include <cstring>

int main(int argc, char** argv) {
    const bool leak = argc > 1 && std::strcmp(argv[1], "leak") == 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 2;
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 80, 60, SDL_WINDOW_HIDDEN);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!window || !surface) return 2;
    if (!leak) SDL_FreeSurface(surface);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
