#pragma once

#include <epoxy/gl.h>

#include <string>
#include <utility>

#include "engine/core/Result.h"

namespace engine {

/// A GL object name with its delete call: move-only, deleted once, zero means none. Needs the
/// context that made it to be current when it dies.
template <void (*Delete)(GLuint)>
class GlHandle {
public:
    GlHandle() = default;
    explicit GlHandle(GLuint id) : id_(id) {}
    ~GlHandle() {
        if (id_) Delete(id_);
    }
    GlHandle(const GlHandle&) = delete;
    GlHandle& operator=(const GlHandle&) = delete;
    GlHandle(GlHandle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    GlHandle& operator=(GlHandle&& o) noexcept {
        if (this != &o) {
            if (id_) Delete(id_);
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    GLuint Id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

private:
    GLuint id_ = 0;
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

/// Compiles and links a program from GLSL 330 sources; the error text carries the driver's log.
Result<GlProgram> CompileProgram(const char* vertexSource, const char* fragmentSource);

/// A location in `program`, looked up once by the caller (-1 when unused).
inline GLint Uniform(const GlProgram& program, const char* name) { return glGetUniformLocation(program.Id(), name); }

}  // namespace engine
