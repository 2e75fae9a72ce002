/*
 * Creates the OpenGL context of an SDL window, clears and presents it, and sets its depth state.
 * Creation makes the context current, and the clear and depth calls act on whichever context is
 * current, using their argument only as a null check.
 */
#include "platform/gfx/Context.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>

struct GfxContext {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
};

GfxContext* GfxCreateContext(WindowHandle window) {
    SDL_Window* sdl = static_cast<SDL_Window*>(WindowNativeHandle(window));
    if (!sdl) return nullptr;
    SDL_GLContext gl = SDL_GL_CreateContext(sdl);
    if (!gl) {
        std::fprintf(stderr, "OpenGL 3.3 core context: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(sdl, gl);
    // Asks for buffer swaps to wait for the display's refresh.
    SDL_GL_SetSwapInterval(1);
    auto* c = new GfxContext;
    c->window = sdl;
    c->gl = gl;
    return c;
}

void GfxDestroyContext(GfxContext* c) {
    if (!c) return;
    // The window is left alone, since it came from the caller.
    SDL_GL_DeleteContext(c->gl);
    delete c;
}

void GfxClear(GfxContext* c, float r, float g, float b) {
    if (!c) return;
    glClearColor(r, g, b, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GfxPresent(GfxContext* c) {
    if (c) SDL_GL_SwapWindow(c->window);
}

void GfxSetDepthTest(GfxContext* c, bool enable, bool write) {
    if (!c) return;
    if (enable)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // glClear obeys this mask as well.
    glDepthMask(write ? GL_TRUE : GL_FALSE);
    glDepthFunc(GL_LEQUAL);
}
