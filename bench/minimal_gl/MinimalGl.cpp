// The baseline of the frame benchmarks (bench/frame_compare.sh): a plain SDL2 +
// OpenGL 3.3 program that draws what the game's 3D pass draws for a screen
// (the triangles minimal_gl_scene wrote, in one draw call with one flat-lit
// shader) and a number of textured, blended quads over them, as the game's
// user interface does, streamed into one buffer each frame.
//
//   minimal_gl --scene FILE [--quads N] [--quad-pixels P] [--outlines]
//              [--frames N] [--offscreen] [--width W] [--height H] [--samples S]
//              [--wait-events]
//
// --outlines draws the triangles a second time as the game's outline pass
// does: the faces turned from the camera, pushed out along their normals by a
// width that grows with the distance, in one dark colour.
//
// --wait-events draws the first frame, then each next one only once an event
// has come (SDL_WaitEvent): the floor of an idle window (bench/frame_idle.sh).
//
// The N quads are squares of equal size that cover P pixels together (the
// game reports what its interface covers; default 32 x 32 pixels a quad).
//
// In a window it asks for S-times multisampling (default 4, as the game's
// window) and holds 60 frames a second where the display does not; offscreen
// it draws into a framebuffer and waits for the frame before last, as the
// game's offscreen runs do. It prints, in the game's words:
//
//   minimal_gl: frames 600, median 4.10 ms, 95th percentile 5.30 ms, T triangles, Q UI quads
//
// where a frame's time runs from its start to glFinish after its draws.

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The positions are already in world space, so no model matrix is needed. Normal and colour are
// flat because the three corners of a triangle carry the same values. The locations 0 to 2 must
// agree with the attribute pointers set up for sceneVao in main.
const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
flat out vec3 vNormal;
flat out vec4 vColor;
void main() {
    vNormal = aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The dot product is mapped from -1..1 to 0..1 and squared: a face towards the light gets a factor
// of 1.0, one edge-on 0.55 + 0.45 * 0.25 = 0.6625, one turned away 0.55. uToLight is not
// normalized here, so the scene file has to hold a unit vector.
const char* kSceneFragment = R"(#version 330 core
flat in vec3 vNormal;
flat in vec4 vColor;
uniform vec3 uToLight;
out vec4 fragColor;
void main() {
    float diffuse = 0.5 * dot(normalize(vNormal), uToLight) + 0.5;
    fragColor = vec4(vColor.rgb * (0.55 + 0.45 * diffuse * diffuse), vColor.a);
}
)";

// Faces turned towards the camera are moved behind the far plane (clipped
// away, as culling would), the others pushed out.
const char* kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProjection;
uniform vec3 uCamera;
void main() {
    vec3 toCamera = uCamera - aPosition;
    if (dot(aNormal, toCamera) > 0.0) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        return;
    }
    vec3 world = aPosition + aNormal * 0.0035 * length(toCamera);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Takes no inputs, so the outline's vertex shader passes none on, and the colour attribute of the
// shared sceneVao goes unread in this pass.
const char* kOutlineFragment = R"(#version 330 core
out vec4 fragColor;
void main() {
    fragColor = vec4(0.13, 0.12, 0.16, 1.0);
}
)";

// Maps pixels to clip space: on a 540 wide screen x = 0 becomes -1, 270 becomes 0 and 540 becomes
// 1. The y axis is not flipped, so y = 0 is the bottom edge.
const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// uTexture is never set by main: a sampler uniform starts at 0, which is the texture unit main
// binds the disc to.
const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv);
}
)";

// Needs a current GL context and a null-terminated source, as no length is passed. A compile error
// ends the process with the driver's log, cut to 1024 bytes, so callers need not check the result.
GLuint Shader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "minimal_gl: shader: %s\n", log);
        std::exit(1);
    }
    return shader;
}

// The shaders name their attribute locations with layout qualifiers, so nothing has to be bound
// before the link.
GLuint Program(const char* vertex, const char* fragment) {
    GLuint program = glCreateProgram();
    glAttachShader(program, Shader(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, Shader(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(program);
    return program;
}

struct Options {
    std::string scene;
    // 0 skips the whole quad pass in the frame loop.
    int quads = 0;
    double quadPixels = 0; // 0: 32 x 32 pixels a quad
    bool outlines = false;
    int frames = 600;
    bool offscreen = false;
    int width = 540;
    int height = 960;
    // Used for a window only; main takes 0 when offscreen.
    int samples = 4;
    bool waitEvents = false;
};

// Reads the options from left to right, a repeated one overwriting the earlier value. An unknown
// option, a missing value or a missing --scene ends the process with status 1. Numbers go through
// atoi and atof, so text that is no number reads as 0.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves the loop's own i on, so that the value is not read as an option in the next round.
        // The message can still name the option because a is a copy.
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "minimal_gl: %s needs a value\n", a.c_str());
                std::exit(1);
            }
            return argv[++i];
        };
        if (a == "--scene") {
            o.scene = next();
        } else if (a == "--quads") {
            o.quads = std::atoi(next());
        } else if (a == "--quad-pixels") {
            o.quadPixels = std::atof(next());
        } else if (a == "--outlines") {
            o.outlines = true;
        } else if (a == "--frames") {
            o.frames = std::atoi(next());
        } else if (a == "--wait-events") {
            o.waitEvents = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--width") {
            o.width = std::atoi(next());
        } else if (a == "--height") {
            o.height = std::atoi(next());
        } else if (a == "--samples") {
            o.samples = std::atoi(next());
        } else {
            std::fprintf(stderr, "minimal_gl: unknown option %s\n", a.c_str());
            std::exit(1);
        }
    }
    if (o.scene.empty()) {
        std::fprintf(stderr, "minimal_gl: --scene FILE is needed\n");
        std::exit(1);
    }
    return o;
}

// Nearest-rank percentile: the smallest sample that has at least the given share of all samples at
// or below it. With 10 samples, 0.5 gives rank 5 (index 4) and 0.95 gives ceil(9.5) = 10 (index
// 9). The vector comes by value because it is sorted here, which leaves the caller's in frame
// order.
double Percentile(std::vector<double> samples, double share) {
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(samples.size())));
    return samples[rank == 0 ? 0 : rank - 1];
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);

    std::ifstream file(o.scene, std::ios::binary);
    float viewProjection[16];
    float toLight[3];
    float camera[3];
    std::uint32_t vertexCount = 0;
    // The reads follow the order in which minimal_gl_scene writes, as raw floats and a uint32 in
    // the machine's own layout; a change to either side needs the same change in the other.
    file.read(reinterpret_cast<char*>(viewProjection), sizeof viewProjection);
    file.read(reinterpret_cast<char*>(toLight), sizeof toLight);
    file.read(reinterpret_cast<char*>(camera), sizeof camera);
    file.read(reinterpret_cast<char*>(&vertexCount), sizeof vertexCount);
    // Ten floats a vertex: position 3, normal 3, colour 4.
    std::vector<float> vertices(static_cast<std::size_t>(vertexCount) * 10);
    file.read(reinterpret_cast<char*>(vertices.data()),
              static_cast<std::streamsize>(vertices.size() * sizeof(float)));
    // One check covers all the reads: a file that does not open or ends early sets the stream's
    // fail state, and it stays set through the later reads.
    if (!file) {
        std::fprintf(stderr, "minimal_gl: cannot read %s\n", o.scene.c_str());
        return 1;
    }

    // Without a display, SDL's offscreen driver is asked for; a driver chosen through the
    // environment is left alone. The hint has to come before SDL_Init, which picks the driver.
    if (o.offscreen && !std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "minimal_gl: %s\n", SDL_GetError());
        return 1;
    }
    // These attributes shape the window's pixel format and the context, so they have to be set
    // before both are created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Offscreen the draws go to the single-sampled renderbuffers below, so the hidden window needs
    // no multisampling.
    const int samples = o.offscreen ? 0 : o.samples;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    SDL_Window* window = SDL_CreateWindow(
        "minimal_gl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
        SDL_WINDOW_OPENGL | (o.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN));
    // A failed window leaves the context null too, so the one check below reports either failure.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "minimal_gl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    // True only when the interval was accepted and also reads back as nonzero. Otherwise the frame
    // loop holds the pace itself with SDL_Delay.
    const bool vsync =
        !o.offscreen && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() != 0;
    if (!vsync) {
        SDL_GL_SetSwapInterval(0);
    }

    // 0 names the window's own framebuffer, so the frame loop can bind this in both modes without
    // a branch.
    GLuint framebuffer = 0;
    if (o.offscreen) {
        GLuint colour = 0, depth = 0;
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, o.width, o.height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, o.width, o.height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth);
    }

    GLuint scene = Program(kSceneVertex, kSceneFragment);
    GLuint sceneVao = 0, sceneVbo = 0;
    glGenVertexArrays(1, &sceneVao);
    glGenBuffers(1, &sceneVbo);
    // The vertex array records each attribute pointer together with the buffer bound at that call,
    // so sceneVbo must be bound before the pointers are set. Drawing then needs only sceneVao.
    glBindVertexArray(sceneVao);
    glBindBuffer(GL_ARRAY_BUFFER, sceneVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    // 40 bytes a vertex, with the normal at byte 12 and the colour at byte 24.
    const GLsizei sceneStride = 10 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sceneStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sceneStride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sceneStride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));

    // The quads: squares in rows over the screen (wrapping round to its top
    // when they fill it), a soft disc texture.
    GLuint quad = Program(kQuadVertex, kQuadFragment);
    GLuint outline = Program(kOutlineVertex, kOutlineFragment);
    // Each quad is two triangles: 6 vertices of 4 floats (x, y, u, v), 24 floats in all.
    std::vector<float> quads(static_cast<std::size_t>(o.quads) * 6 * 4);
    // The side of a square that covers an equal share of the pixels: 360000 pixels over 100 quads
    // are 3600 each, a side of 60. The test of o.quads keeps the division from meeting zero.
    const float side = o.quadPixels > 0 && o.quads > 0
                           ? static_cast<float>(std::sqrt(o.quadPixels / o.quads))
                           : 32.0f;
    const float pitch = side + 4.0f;
    // At the default size the pitch is 36, which gives 15 quads a row and 26 rows, so quad 390
    // lands on quad 0 again. The lower bound of 1 keeps the modulo and the division below from a
    // zero divisor when a quad is larger than the screen.
    const int perRow = std::max(1, static_cast<int>(static_cast<float>(o.width) / pitch));
    const int rows = std::max(1, static_cast<int>(static_cast<float>(o.height) / pitch));
    for (int q = 0; q < o.quads; ++q) {
        float x = static_cast<float>(q % perRow) * pitch + 2.0f;
        float y = static_cast<float>((q / perRow) % rows) * pitch + 2.0f;
        const float s = side;
        // Both triangles share the diagonal from (x, y) to (x + s, y + s); v runs against y.
        const float corners[6][4] = {{x, y, 0, 1}, {x, y + s, 0, 0},     {x + s, y + s, 1, 0},
                                     {x, y, 0, 1}, {x + s, y + s, 1, 0}, {x + s, y, 1, 1}};
        std::memcpy(&quads[static_cast<std::size_t>(q) * 24], corners, sizeof corners);
    }
    GLuint quadVao = 0, quadVbo = 0, texture = 0;
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    // Only reserves the storage; each frame fills it with glBufferSubData, which must not write
    // more than this size.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), nullptr,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // 31.5 is the middle of the texel indices 0 to 63, so the disc is symmetric.
            float d = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f);
            std::uint8_t* p = &pixels[static_cast<std::size_t>(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Opaque up to 28 texels from the middle, then fading over 4: a distance of 30 gives
            // 127, and 32 or more gives 0. The clamp comes before the cast because a value outside
            // 0..255 does not fit the byte.
            p[3] = static_cast<std::uint8_t>(std::clamp(255.0f * (32.0f - d) / 4.0f, 0.0f, 255.0f));
        }
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    // A negative frame count would turn into a huge size here; the loop below simply does not run
    // for it.
    times.reserve(static_cast<std::size_t>(std::max(o.frames, 0)));
    // Null until a slot has had its first fence, which is what the frame loop tests.
    GLsync inFlight[2] = {};
    for (int frame = 0; frame < o.frames; ++frame) {
        // The null argument leaves the event in the queue, so the poll loop below still sees it, a
        // quit included. The clock starts after the wait, so idle time is not part of a frame's
        // time.
        if (o.waitEvents && frame > 0) {
            SDL_WaitEvent(nullptr);
        }
        Clock::time_point start = Clock::now();
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event)) {
            quit = quit || event.type == SDL_QUIT;
        }
        // Leaves before anything is drawn or timed, so this frame does not count in the report.
        if (quit) {
            break;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, o.width, o.height);
        glClearColor(0.5f, 0.7f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Set anew in each frame, because the quad pass of the frame before leaves the depth test
        // off and blending on.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(scene);
        glUniformMatrix4fv(glGetUniformLocation(scene, "uViewProjection"), 1, GL_FALSE,
                           viewProjection);
        glUniform3fv(glGetUniformLocation(scene, "uToLight"), 1, toLight);
        glBindVertexArray(sceneVao);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertexCount));
        // Drawn with sceneVao still bound and the depth test still on, so the scene's own surfaces
        // hide the shell except where it sticks out past them.
        if (o.outlines) {
            glUseProgram(outline);
            glUniformMatrix4fv(glGetUniformLocation(outline, "uViewProjection"), 1, GL_FALSE,
                               viewProjection);
            glUniform3fv(glGetUniformLocation(outline, "uCamera"), 1, camera);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertexCount));
        }
        if (o.quads > 0) {
            // Without the depth test the quads cover the scene whatever its depth, and they blend
            // over one another in buffer order.
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(quad);
            glUniform2f(glGetUniformLocation(quad, "uScreen"), static_cast<float>(o.width),
                        static_cast<float>(o.height));
            glBindTexture(GL_TEXTURE_2D, texture);
            glBindVertexArray(quadVao);
            // The array buffer binding is not part of the vertex array's state, so binding quadVao
            // does not choose the buffer that glBufferSubData writes to.
            glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
            glBufferSubData(GL_ARRAY_BUFFER, 0,
                            static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data());
            glDrawArrays(GL_TRIANGLES, 0, o.quads * 6);
        }
        // Waits until the GPU has finished the draws, so the time below covers their execution and
        // not just their submission. The swap and the delay come later and stay out of it.
        glFinish();
        double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        times.push_back(spent);
        if (o.offscreen) {
            // Two slots used in turn: frame 2 finds the fence of frame 0 in slot 0, waits for it,
            // deletes it and puts its own there. The first two frames find null and do not wait.
            GLsync& slot = inFlight[frame % 2];
            if (slot) {
                glClientWaitSync(slot, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
                glDeleteSync(slot);
            }
            slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        } else {
            SDL_GL_SwapWindow(window);
            // Sleeps for the rest of a 16.67 ms frame, cut to whole milliseconds: after 4.10 ms
            // spent, it waits 12. The comparison keeps the difference positive, since a negative
            // one does not fit the unsigned type.
            if (!vsync && spent < 1000.0 / 60.0) {
                SDL_Delay(static_cast<Uint32>(1000.0 / 60.0 - spent));
            }
        }
    }
    // The frame count is that of the measured frames, which a quit can leave below --frames.
    // Triangles are counted once, even when --outlines draws them twice.
    std::fprintf(stderr,
                 "minimal_gl: frames %zu, median %.2f ms, 95th percentile %.2f ms, %u triangles, "
                 "%d UI quads\n",
                 times.size(), Percentile(times, 0.5), Percentile(times, 0.95), vertexCount / 3,
                 o.quads);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
