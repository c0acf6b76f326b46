/*
 * Fills one process-wide table of function pointers from three shared libraries and gives out its
 * address only when each pointer was found. load() keeps the outcome of loadOnce() in a static, so
 * the work is done once and later calls return the same pointer.
 */
#include "platform/ui/window/SDLLibrary.h"

#include "platform/foundation/LoadedLibrary.h"

namespace platform::window {

namespace {

const SDLLibrary* loadOnce() {
    // Static, so the library objects last beyond this call, as the pointers taken from them do.
    static const LoadedLibrary library("libSDL2-2.0.so.0");
    // SDL2 depends on both display clients' libraries: loading them finds
    // the copies it brought.
    static const LoadedLibrary x11("libX11.so.6");
    static const LoadedLibrary wayland("libwayland-client.so.0");
    static SDLLibrary sdl;
    // The chain stops at the first name not found and leaves the later pointers null. Both the X11
    // and the Wayland function must be there, whichever server is in use.
    const bool complete =
        library.lookUp("SDL_SetHint", sdl.SetHint) && library.lookUp("SDL_InitSubSystem", sdl.InitSubSystem) &&
        library.lookUp("SDL_QuitSubSystem", sdl.QuitSubSystem) && library.lookUp("SDL_GetError", sdl.GetError) &&
        library.lookUp("SDL_GetDisplayUsableBounds", sdl.GetDisplayUsableBounds) &&
        library.lookUp("SDL_CreateWindow", sdl.CreateWindow) &&
        library.lookUp("SDL_DestroyWindow", sdl.DestroyWindow) &&
        library.lookUp("SDL_GetWindowWMInfo", sdl.GetWindowWMInfo) &&
        library.lookUp("SDL_GetWindowSurface", sdl.GetWindowSurface) &&
        library.lookUp("SDL_UpdateWindowSurface", sdl.UpdateWindowSurface) &&
        library.lookUp("SDL_CreateRGBSurfaceWithFormatFrom", sdl.CreateRGBSurfaceWithFormatFrom) &&
        library.lookUp("SDL_SetSurfaceBlendMode", sdl.SetSurfaceBlendMode) &&
        library.lookUp("SDL_UpperBlit", sdl.UpperBlit) && library.lookUp("SDL_FreeSurface", sdl.FreeSurface) &&
        library.lookUp("SDL_PollEvent", sdl.PollEvent) && library.lookUp("SDL_PumpEvents", sdl.PumpEvents) &&
        library.lookUp("SDL_HasEvents", sdl.HasEvents) && library.lookUp("SDL_StartTextInput", sdl.StartTextInput) &&
        library.lookUp("SDL_StopTextInput", sdl.StopTextInput) &&
        library.lookUp("SDL_SetTextInputRect", sdl.SetTextInputRect) &&
        x11.lookUp("XConnectionNumber", sdl.x11ConnectionNumber) &&
        wayland.lookUp("wl_display_get_fd", sdl.waylandDisplayFd);
    return complete ? &sdl : nullptr;
}

}  // namespace

const SDLLibrary* SDLLibrary::load() {
    // One thread runs the initialiser while others wait for it. A null result is kept as well, so
    // a failed load is not tried again.
    static const SDLLibrary* const library = loadOnce();
    return library;
}

}  // namespace platform::window
