// The render thread's calls that go through GLEW, kept in a source of their
// own: GLEW's header must not meet Qt's OpenGL headers in one source. Each
// works on the OpenGL context current on the calling thread.
#pragma once

#include <QByteArray>

// glewInit on the current context; false when it fails (GLEW needs an X display).
bool GlewInitCurrent();
// The shading-language version text, empty when none can be read.
QByteArray GlShadingLanguageVersion();
// Smooth shading, the clear colour and depth, depth test (less or equal) and
// the nicest perspective correction; errors a core profile reports for the
// old calls are read and dropped.
void GlApplyRenderState();
