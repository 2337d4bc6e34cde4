#pragma once
// A linked GLSL program (vertex + fragment shader) and its uniform locations.

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace ph {

class GlProgram {
public:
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
