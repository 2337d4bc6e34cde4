#pragma once
// A linked GLSL program (vertex + fragment shader) and its uniform locations.
//
// Shader sources are written once, in the common ground of GLSL 3.30 core and
// GLSL ES 3.00 (in/out, layout locations, texture(), explicit precision where it
// matters), without a #version line: the program puts the dialect's header in
// front, "#version 330 core" for desktop OpenGL 3.3 or "#version 300 es" with
// default precisions for OpenGL ES 3.0 / WebGL 2.

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace ph {

enum class GlslDialect { Core330, Es300 };

class GlProgram {
public:
    // The dialect new programs are compiled in: = Core330 (Es300 in a build for
    // OpenGL ES, PH_GL_ES). Follows the context the window made.
    static GlslDialect dialect();
    static void SetDialect(GlslDialect dialect);
    // "#version …" and what else the dialect wants first.
    static const char* Header(GlslDialect dialect);

    // Compiles and links; throws std::runtime_error with the driver's log,
    // naming `name`, when either fails.
    GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint id() const { return program_; }
    void Use() const { glUseProgram(program_); }
    // Location of a uniform (cached); -1 when the program has none of that name.
    GLint Uniform(const char* uniformName);

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

} // namespace ph
