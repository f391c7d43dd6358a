/*
 * Builds an OpenGL program from two shader sources and owns its id, throwing RenderError with the
 * driver's log when a stage or the link fails. A current GL context is needed throughout, also
 * when the object is destroyed. Moves hand over the id together with the cached uniform locations.
 */
#include "platform/sdl/gl_program.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so an empty log still reads as a terminated string.
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.data();
}

GLuint Compile(const char* what, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = ShaderLog(shader);
        glDeleteShader(shader);
        throw RenderError(std::string(what) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const char* what, const char* vertexSource, const char* fragmentSource) {
    const GLuint vs = Compile(what, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = Compile(what, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // The vertex shader has no owner yet, so it must be freed by hand before the exception
        // goes on.
        glDeleteShader(vs);
        throw;
    }
    m_id = glCreateProgram();
    glAttachShader(m_id, vs);
    glAttachShader(m_id, fs);
    glLinkProgram(m_id);
    // Attached shaders are only marked for deletion and go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(m_id, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
        glGetProgramInfoLog(m_id, length, nullptr, text.data());
        // The destructor does not run when a constructor throws, so the program is deleted here,
        // after its log is read.
        glDeleteProgram(m_id);
        m_id = 0;
        throw RenderError(std::string(what) + " program: " + text.data());
    }
}

GlProgram::~GlProgram() {
    if (m_id) glDeleteProgram(m_id);
}

// The source is left with id 0, which its destructor skips.
GlProgram::GlProgram(GlProgram&& other) noexcept : m_id(std::exchange(other.m_id, 0)), m_locations(std::move(other.m_locations)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // Without this check, self-assignment would delete the program it is about to keep.
    if (this != &other) {
        if (m_id) glDeleteProgram(m_id);
        m_id = std::exchange(other.m_id, 0);
        m_locations = std::move(other.m_locations);
    }
    return *this;
}

// Asks the driver once per name. A uniform that does not exist gives -1, which is cached too and
// which glUniform calls ignore.
GLint GlProgram::Location(const char* name) {
    auto it = m_locations.find(name);
    if (it == m_locations.end()) it = m_locations.emplace(name, glGetUniformLocation(m_id, name)).first;
    return it->second;
}
