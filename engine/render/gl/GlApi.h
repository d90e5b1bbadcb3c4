// The GL entry points the backend is written against: desktop GL through libepoxy's loader, or the
// browser's WebGL 2 as GLES 3.0, whose functions emscripten links directly and needs no loader for.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// Named by the desktop path only, which never runs here.
#define GL_BACK_LEFT 0x0402
#else
#include <epoxy/gl.h>
#endif
