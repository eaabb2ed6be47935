#pragma once

#include <epoxy/gl.h>

#include <string>
#include <utility>

#include "engine/core/Result.h"

namespace engine {

/// Which GL context the objects being made belong to: it changes when the context is lost (a phone
/// that went to the background), and every object made before then is gone with it.
unsigned GlGeneration();
/// Declares the current context lost (or about to be destroyed with its objects): every handle made
/// so far reads empty and is never deleted, so owners make their objects anew on the next context.
void ForgetGlObjects();

/// A GL object name with its delete call: move-only, deleted once, zero means none. Needs the
/// context that made it to be current when it dies; after ForgetGlObjects it reads empty.
template <void (*Delete)(GLuint)>
class GlHandle {
public:
    GlHandle() = default;
    explicit GlHandle(GLuint id) : id_(id), generation_(GlGeneration()) {}
    ~GlHandle() { Release(); }
    GlHandle(const GlHandle&) = delete;
    GlHandle& operator=(const GlHandle&) = delete;
    GlHandle(GlHandle&& o) noexcept : id_(std::exchange(o.id_, 0)), generation_(o.generation_) {}
    GlHandle& operator=(GlHandle&& o) noexcept {
        if (this != &o) {
            Release();
            id_ = std::exchange(o.id_, 0);
            generation_ = o.generation_;
        }
        return *this;
    }
    /// The name, or 0 when there is none or its context was lost.
    GLuint Id() const { return Live() ? id_ : 0; }
    explicit operator bool() const { return Live(); }

private:
    bool Live() const { return id_ != 0 && generation_ == GlGeneration(); }
    void Release() {
        if (Live()) Delete(id_);
        id_ = 0;
    }

    GLuint id_ = 0;
    unsigned generation_ = 0;
};

namespace detail {
void DeleteBuffer(GLuint id);
void DeleteVertexArray(GLuint id);
void DeleteTexture(GLuint id);
void DeleteFramebuffer(GLuint id);
void DeleteRenderbuffer(GLuint id);
void DeleteProgram(GLuint id);
}  // namespace detail

using GlBuffer = GlHandle<detail::DeleteBuffer>;
using GlVertexArray = GlHandle<detail::DeleteVertexArray>;
using GlTexture = GlHandle<detail::DeleteTexture>;
using GlFramebuffer = GlHandle<detail::DeleteFramebuffer>;
using GlRenderbuffer = GlHandle<detail::DeleteRenderbuffer>;
using GlProgram = GlHandle<detail::DeleteProgram>;

GlBuffer MakeBuffer();
GlVertexArray MakeVertexArray();
GlTexture MakeTexture();
GlFramebuffer MakeFramebuffer();
GlRenderbuffer MakeRenderbuffer();

/// Whether the current context is OpenGL ES (a phone's) rather than desktop GL.
bool GlesContext();
/// The lines every shader starts with: "#version 330 core" on desktop GL, "#version 300 es" and
/// default precisions on GLES, so one set of sources serves both.
const char* ShaderPrelude();

/// Compiles and links a program from sources without a #version line (ShaderPrelude comes first);
/// the error text carries the driver's log.
Result<GlProgram> CompileProgram(const char* vertexSource, const char* fragmentSource);

/// A location in `program`, looked up once by the caller (-1 when unused).
inline GLint Uniform(const GlProgram& program, const char* name) { return glGetUniformLocation(program.Id(), name); }

}  // namespace engine
