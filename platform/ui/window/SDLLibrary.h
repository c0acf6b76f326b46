#pragma once
// SDL2 and the display clients' libraries, loaded (LoadedLibrary) when a
// window is first opened instead of by the program's loader at start: SDL2
// brings some fifty libraries (the display servers', sound, codecs) that
// would otherwise be mapped before the first screen, also when the program
// runs in the terminal alone. Only the functions the window calls are looked
// up.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <wayland-client.h>

namespace platform::window {

struct SDLLibrary {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_GetWindowWMInfo) GetWindowWMInfo;
    decltype(&SDL_GetWindowSurface) GetWindowSurface;
    decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface;
    decltype(&SDL_CreateRGBSurfaceWithFormatFrom) CreateRGBSurfaceWithFormatFrom;
    decltype(&SDL_SetSurfaceBlendMode) SetSurfaceBlendMode;
    decltype(&SDL_UpperBlit) UpperBlit;  // SDL_BlitSurface
    decltype(&SDL_FreeSurface) FreeSurface;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_PumpEvents) PumpEvents;
    decltype(&SDL_HasEvents) HasEvents;
    decltype(&SDL_StartTextInput) StartTextInput;
    decltype(&SDL_StopTextInput) StopTextInput;
    decltype(&SDL_SetTextInputRect) SetTextInputRect;
    // The window's connection to its display server, by the server's kind.
    decltype(&::XConnectionNumber) x11ConnectionNumber;
    decltype(&::wl_display_get_fd) waylandDisplayFd;

    // SDL2, loaded on the first call (from any thread); nullptr, with an
    // error in the log, when it cannot be loaded.
    static const SDLLibrary* load();
};

}  // namespace platform::window
