/*
 * Prepares the current OpenGL context: loads the entry points, reads a version text and sets the
 * fixed state.
 */
#include <GL/glew.h>

#include "GlHelpers.h"

bool GlewInitCurrent()
{
    return glewInit() == GLEW_OK;
}

QByteArray GlShadingLanguageVersion()
{
    const GLubyte *text = glGetString(GL_SHADING_LANGUAGE_VERSION);
    return text ? QByteArray(reinterpret_cast<const char *>(text)) : QByteArray();
}

void GlApplyRenderState()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.6f, 0.2f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // At most sixteen reads, so a lasting error cannot loop forever.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) { }
}
