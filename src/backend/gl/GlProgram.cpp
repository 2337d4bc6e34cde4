/*
 * Builds a GL program from two source strings and owns it until destruction. The constructor
 * compiles each stage through Compile, links them and throws with the driver's log on failure,
 * having deleted the GL objects made so far. The dialect is one process-wide variable read at each
 * compile, so it has to be set before the programs that need it are built; those already linked
 * are unaffected.
 */
#include "backend/gl/GlProgram.h"

#include <stdexcept>
#include <vector>

namespace ph {

namespace {

#ifdef PH_GL_ES
GlslDialect gDialect = GlslDialect::Es300;
#else
GlslDialect gDialect = GlslDialect::Core330;
#endif

GLuint Compile(const std::string& name, GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    // GL joins the two strings into one source, header first because #version must precede the
    // rest of the code. The null lengths mean that both end in a zero byte.
    const char* parts[] = {GlProgram::Header(gDialect), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so that log.data() is a valid empty string when the driver
        // reports no log.
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        throw std::runtime_error("shader '" + name + "' (" +
                                 (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 ") does not compile: " + log.data());
    }
    return shader;
}

} // namespace

GlslDialect GlProgram::dialect() {
    return gDialect;
}

void GlProgram::SetDialect(GlslDialect dialect) {
    gDialect = dialect;
}

const char* GlProgram::Header(GlslDialect dialect) {
    switch (dialect) {
    case GlslDialect::Es300:
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    case GlslDialect::Core330:
        break;
    }
    return "#version 330 core\n";
}

GlProgram::GlProgram(const std::string& name, const char* vertexSource,
                     const char* fragmentSource) {
    GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = 0;
    try {
        fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the vertex shader has to
        // be deleted here.
        glDeleteShader(vertex);
        throw;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion and goes away with the program, so this is
    // right whether or not the link succeeded.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
        glGetProgramInfoLog(program_, length, nullptr, log.data());
        glDeleteProgram(program_);
        throw std::runtime_error("shader '" + name + "' does not link: " + log.data());
    }
}

GlProgram::~GlProgram() {
    glDeleteProgram(program_);
}

GLint GlProgram::Uniform(const char* uniformName) {
    auto it = uniforms_.find(uniformName);
    if (it != uniforms_.end()) {
        return it->second;
    }
    GLint location = glGetUniformLocation(program_, uniformName);
    // A result of -1 is stored too, so an absent uniform costs one driver query. The key is a
    // string copy, and uniformName need not outlive the call.
    uniforms_.emplace(uniformName, location);
    return location;
}

} // namespace ph
