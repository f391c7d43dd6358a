#pragma once
#include "platform/sdl/sdl_only.h"
// A linked GL ES 3 shader program with its uniform locations looked up once per name.
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <GLES3/gl3.h>
#include <glm/glm.hpp>

// A GL object the renderer could not make (shader errors, incomplete framebuffers).
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GlProgram {
public:
    GlProgram() = default;
    // Compiles and links; throws RenderError with the driver's log, naming `what`.
    GlProgram(const char* what, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void Use() const { glUseProgram(m_id); }
    GLuint id() const { return m_id; }

    // -1 for a uniform the program does not have (the setters then do nothing, as GL does).
    GLint Location(const char* name);
    void Set(const char* name, int v) { glUniform1i(Location(name), v); }
    void Set(const char* name, float v) { glUniform1f(Location(name), v); }
    void Set(const char* name, const glm::vec2& v) { glUniform2fv(Location(name), 1, &v.x); }
    void Set(const char* name, const glm::vec3& v) { glUniform3fv(Location(name), 1, &v.x); }
    void Set(const char* name, const glm::vec4& v) { glUniform4fv(Location(name), 1, &v.x); }
    void Set(const char* name, const glm::mat3& m) { glUniformMatrix3fv(Location(name), 1, GL_FALSE, &m[0][0]); }
    void Set(const char* name, const glm::mat4& m) { glUniformMatrix4fv(Location(name), 1, GL_FALSE, &m[0][0]); }
    void SetArray(const char* name, const glm::vec4* v, int count) { glUniform4fv(Location(name), count, &v[0].x); }

private:
    GLuint m_id = 0;
    std::unordered_map<std::string, GLint> m_locations;
};
