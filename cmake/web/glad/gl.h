#pragma once
// The web build's stand-in for the generated GL loader. In a browser WebGL2 is OpenGL ES 3.0
// linked in directly by emscripten, so there is nothing to load: the loader entry points
// only report the version the page's context was created with.

#include <GLES3/gl3.h>

typedef void (*GLADapiproc)(void);
typedef GLADapiproc (*GLADuserptrloadfunc)(void* userptr, const char* name);

#define GLAD_MAKE_VERSION(major, minor) ((major) * 10000 + (minor))

static inline int gladLoadGLES2UserPtr(GLADuserptrloadfunc, void*) { return GLAD_MAKE_VERSION(3, 0); }
// A desktop context never exists on the web.
static inline int gladLoadGLUserPtr(GLADuserptrloadfunc, void*) { return 0; }
