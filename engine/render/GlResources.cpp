/*
 * Makes and deletes GL object names and builds shader programs, with one generation counter
 * deciding which names still count. Each Make function wraps a fresh name in a handle stamped with
 * the current generation. ForgetGlObjects raises the counter, so older handles fail their check
 * and skip their delete call. CompileProgram puts both stages behind a shared prelude, links them
 * and returns the program or the driver's log.
 */
#include "engine/render/GlResources.h"

namespace engine {
namespace {
unsigned gGeneration = 1;
}  // namespace

unsigned GlGeneration() { return gGeneration; }
void ForgetGlObjects() { ++gGeneration; }

// Asks the current context, so one must be current before this or ShaderPrelude runs.
bool GlesContext() { return !epoxy_is_desktop_gl(); }

const char* ShaderPrelude() {
    // highp everywhere: the same precision as desktop GL, so both draw the same picture.
    static const char* kEs =
        "#version 300 es\n"
        "precision highp float;\n"
        "precision highp int;\n"
        "precision highp sampler2D;\n"
        "precision highp sampler2DShadow;\n";
    static const char* kDesktop = "#version 330 core\n";
    return GlesContext() ? kEs : kDesktop;
}

namespace detail {
// Plain functions because epoxy's GL entry points are function pointers filled at run time, which
// cannot be template arguments.
void DeleteBuffer(GLuint id) { glDeleteBuffers(1, &id); }
void DeleteVertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
void DeleteTexture(GLuint id) { glDeleteTextures(1, &id); }
void DeleteFramebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
void DeleteRenderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
void DeleteProgram(GLuint id) { glDeleteProgram(id); }
}  // namespace detail

GlBuffer MakeBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return GlBuffer(id);
}
GlVertexArray MakeVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return GlVertexArray(id);
}
GlTexture MakeTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return GlTexture(id);
}
GlFramebuffer MakeFramebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return GlFramebuffer(id);
}
GlRenderbuffer MakeRenderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return GlRenderbuffer(id);
}

namespace {

// Compiles one stage; on failure returns 0 and fills `log`.
GLuint CompileStage(GLenum type, const char* source, std::string& log) {
    GLuint shader = glCreateShader(type);
    // The prelude goes first because GLSL wants #version ahead of all other code. Null lengths
    // mean both strings end at their terminator.
    const char* parts[2] = {ShaderPrelude(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + text;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Result<GlProgram> CompileProgram(const char* vertexSource, const char* fragmentSource) {
    std::string log;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) return Result<GlProgram>::Fail(log);
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        // Stages are raw names without a handle, so this early return must free the first one
        // itself.
        glDeleteShader(vs);
        return Result<GlProgram>::Fail(log);
    }
    GlProgram program(glCreateProgram());
    glAttachShader(program.Id(), vs);
    glAttachShader(program.Id(), fs);
    glLinkProgram(program.Id());
    // Deleting an attached shader only flags it; it goes when the program does, whether linking
    // worked or not.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.Id(), GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetProgramInfoLog(program.Id(), sizeof text, nullptr, text);
        return Result<GlProgram>::Fail(std::string("link: ") + text);
    }
    return program;
}

}  // namespace engine
