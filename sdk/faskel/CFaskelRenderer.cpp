/*
 * Draws planar YUV pictures, from a fisheye lens or already panoramic, into an OpenGL view as a
 * flat crop, unrolled panoramas or perspective views. Pictures, settings and gestures are stored
 * under m_mutex; Draw copies that state under the lock, then makes its GL calls without it. Layout
 * turns the settings into tiles, and one fragment shader chooses its mapping by each tile's mode.
 * Prepare must succeed with a context current before Draw will work, and Init supplies the view
 * size that gestures and tiles are scaled by. Handles are raw pointers, checked against a global
 * set.
 */
#include "CFaskelRenderer.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#ifndef GL_RED
// Some GL headers lack this name and the next; Draw uses them on the core profile path alone.
#define GL_RED 0x1903
#endif
#ifndef GL_R8
#define GL_R8 0x8229
#endif

namespace {

constexpr float kPi = 3.14159265f;
// Clamp holds the field of view between these two. The shader takes tan of half the angle, which
// grows without bound towards 180 degrees, so the upper limit must stay well below that.
constexpr float kMinFov = 20.0f * kPi / 180.0f;
constexpr float kMaxFov = 120.0f * kPi / 180.0f;

// Guards g_handles only. No function here holds it together with a renderer's m_mutex, which rules
// out a deadlock between the two; keep it that way.
std::mutex g_handlesMutex;
std::set<CFaskelRenderer *> g_handles;

// The one shader pair; the prologue adapts it to the context's language.
const char *kVertexBody = R"(
ATTR vec2 a_pos;
OUT vec2 v_pos;
void main()
{
    v_pos = vec2(a_pos.x * 0.5 + 0.5, 0.5 - a_pos.y * 0.5);
    gl_Position = vec4(a_pos, 0.0, 1.0);
}
)";

// Mode 0 samples the crop u_src. Mode 1 unrolls the lens circle: for a ceiling mount the top row
// lies on the rim and the bottom row at 0.15 of the radius, a desktop mount is the reverse, and a
// wall mount goes through view rays. Mode 2 sends a perspective ray through each pixel, and
// lensPoint finds it in the picture: a ray 45 degrees off the axis lands halfway to the rim. Rays
// beyond 90 degrees and points outside the picture turn black.
const char *kFragmentBody = R"(
uniform sampler2D u_y;
uniform sampler2D u_u;
uniform sampler2D u_v;
uniform int u_mode;
uniform vec4 u_src;
uniform vec2 u_center;
uniform vec2 u_radius;
uniform float u_rotation;
uniform int u_mount;
uniform float u_panStart;
uniform float u_panSpan;
uniform float u_pan;
uniform float u_tilt;
uniform float u_fov;
uniform float u_aspect;
IN vec2 v_pos;

const float HALF_PI = 1.5707963;

vec3 toRgb(vec2 t)
{
    float y = (TEX(u_y, t).r - 0.0627) * 1.164;
    float u = TEX(u_u, t).r - 0.5;
    float v = TEX(u_v, t).r - 0.5;
    return clamp(vec3(y + 1.596 * v, y - 0.392 * u - 0.813 * v, y + 2.017 * u), 0.0, 1.0);
}

// Equidistant lens: the angle from the optical axis grows linearly to the rim (90 degrees).
vec2 lensPoint(vec3 ray, out float inside)
{
    float theta = acos(clamp(ray.z, -1.0, 1.0));
    inside = theta <= HALF_PI ? 1.0 : 0.0;
    float psi = atan(ray.y, ray.x) + u_rotation;
    return u_center + vec2(cos(psi) * u_radius.x, sin(psi) * u_radius.y) * (theta / HALF_PI);
}

void main()
{
    vec2 t;
    float inside = 1.0;
    if (u_mode == 0) {
        t = u_src.xy + v_pos * u_src.zw;
    } else if (u_mode == 1) {
        if (u_mount == 1) {
            float phi = u_panStart + (v_pos.x - 0.5) * u_panSpan;
            float lat = (0.5 - v_pos.y) * 1.4;
            t = lensPoint(vec3(sin(phi) * cos(lat), -sin(lat), cos(phi) * cos(lat)), inside);
        } else {
            float phi = u_panStart + v_pos.x * u_panSpan + u_rotation;
            float rn = u_mount == 0 ? mix(1.0, 0.15, v_pos.y) : mix(0.15, 1.0, v_pos.y);
            t = u_center + vec2(cos(phi) * u_radius.x, sin(phi) * u_radius.y) * rn;
        }
    } else {
        vec2 p = v_pos * 2.0 - 1.0;
        float k = tan(u_fov * 0.5);
        vec3 d = normalize(vec3(p.x * k * u_aspect, -p.y * k, 1.0));
        vec3 f;
        vec3 r;
        if (u_mount == 1) {
            f = vec3(sin(u_pan) * cos(u_tilt), -sin(u_tilt), cos(u_pan) * cos(u_tilt));
            r = vec3(cos(u_pan), 0.0, -sin(u_pan));
        } else {
            float up = u_mount == 0 ? 1.0 : -1.0;
            f = vec3(cos(u_pan) * cos(u_tilt), sin(u_pan) * cos(u_tilt), sin(u_tilt));
            r = vec3(-sin(u_pan), cos(u_pan), 0.0) * up;
        }
        vec3 upv = cross(r, f);
        t = lensPoint(d.x * r + d.y * upv + d.z * f, inside);
    }
    if (inside < 0.5 || t.x < 0.0 || t.y < 0.0 || t.x > 1.0 || t.y > 1.0)
        FRAG = vec4(0.0, 0.0, 0.0, 1.0);
    else
        FRAG = vec4(toRgb(t), 1.0);
}
)";

// Returns 0 on failure, with the shader already deleted. GL never uses 0 as a shader name, so
// BuildProgram can test the result directly.
unsigned Compile(QOpenGLFunctions *gl, unsigned kind, const std::string &source)
{
    const unsigned shader = gl->glCreateShader(kind);
    const char *text = source.c_str();
    gl->glShaderSource(shader, 1, &text, nullptr);
    gl->glCompileShader(shader);
    GLint ok = 0;
    gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        gl->glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Folds all pending GL errors into one result code. The limit of 16 ends the loop even if the
// driver keeps reporting errors.
int Check(QOpenGLFunctions *gl)
{
    bool failed = false;
    // Read every pending error, so the next call starts clean.
    for (int i = 0; i < 16; ++i) {
        if (gl->glGetError() == GL_NO_ERROR)
            break;
        failed = true;
    }
    return failed ? FASKEL_ERR_GL : FASKEL_OK;
}

} // namespace

// ---------------------------------------------------------------- handles

CFaskelRenderer *CFaskelRenderer::FromHandle(FASKEL_HANDLE handle)
{
    // The handle is only compared with the set and not dereferenced, so a null, foreign or already
    // released pointer yields null.
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    auto *renderer = static_cast<CFaskelRenderer *>(handle);
    return g_handles.count(renderer) ? renderer : nullptr;
}

FASKEL_HANDLE CFaskelRenderer::Create()
{
    auto *renderer = new CFaskelRenderer;
    {
        // ResetView expects m_mutex to be held. The inner scope lets go of it before the registry
        // lock is taken.
        std::lock_guard<std::mutex> lock(renderer->m_mutex);
        renderer->ResetView();
    }
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    g_handles.insert(renderer);
    return renderer;
}

int CFaskelRenderer::Release(FASKEL_HANDLE handle)
{
    auto *renderer = static_cast<CFaskelRenderer *>(handle);
    {
        std::lock_guard<std::mutex> lock(g_handlesMutex);
        // Erasing comes first and decides the outcome: a second Release of the same handle finds
        // nothing and returns an error instead of deleting twice.
        if (!g_handles.erase(renderer))
            return FASKEL_ERR_PARAM;
    }
    // Objects of another context (or of none) die with that context.
    if (renderer->m_prepared && QOpenGLContext::currentContext())
        renderer->FreeGl(QOpenGLContext::currentContext()->functions());
    delete renderer;
    return FASKEL_OK;
}

// ---------------------------------------------------------------- settings

int CFaskelRenderer::SetAttribute(const char *name, const char *value)
{
    if (!name || !value)
        return FASKEL_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_attributes[name] = value;
    return FASKEL_OK;
}

// Restores the default view; the caller holds m_mutex. The tilt depends on m_mount, so Change
// stores a new mount before calling this.
void CFaskelRenderer::ResetView()
{
    m_source = QRectF(0, 0, 1, 1);
    m_pan = 0;
    m_tilt = m_mount == FASKEL_MOUNT_WALL ? 0.0f : kPi / 4; // ceiling and desktop look 45 degrees off the horizon
    m_fov = kPi / 2;
    m_turn = 0;
    m_fling = QPointF();
    m_touching = false;
}

int CFaskelRenderer::Init(int width, int height)
{
    if (width <= 0 || height <= 0)
        return FASKEL_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_width = width;
    m_height = height;
    return FASKEL_OK;
}

// Copies the picture into m_yuv and leaves the upload to Draw, so no GL context is needed here. A
// picture that arrives before the last one was drawn replaces it.
int CFaskelRenderer::SetPicture(const unsigned char *yuv, int size, int width, int height)
{
    if (!yuv || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return FASKEL_ERR_PARAM;
    // Odd sizes round the chroma planes up: 5x3 has 3x2 = 6 bytes per chroma plane, so 15 + 2 * 6
    // = 27 bytes are needed. The size limit above keeps these sums small.
    const size_t chroma = size_t((width + 1) / 2) * size_t((height + 1) / 2);
    const size_t need = size_t(width) * size_t(height) + 2 * chroma;
    if (size < 0 || size_t(size) < need)
        return FASKEL_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_yuv.assign(yuv, yuv + need);
    m_pictureWidth = width;
    m_pictureHeight = height;
    m_newPicture = true;
    return FASKEL_OK;
}

// Takes a reference so that the value is read after the lock is held; a parameter by value would
// be read before it.
int CFaskelRenderer::Read(const int &setting)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return setting;
}

// Shared by the type, mount and shape setters; both limits are allowed values. Setting the current
// value again changes nothing, so the user's pan and zoom survive it.
int CFaskelRenderer::Change(int &setting, int value, int lowest, int highest)
{
    if (value < lowest || value > highest)
        return FASKEL_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (value != setting) {
        setting = value;
        ResetView(); // a new way of looking starts from its default view
    }
    return FASKEL_OK;
}

int CFaskelRenderer::Type()
{
    return Read(m_type);
}

int CFaskelRenderer::SetType(int type)
{
    return Change(m_type, type, FASKEL_TYPE_FISHEYE, FASKEL_TYPE_PANORAMIC);
}

int CFaskelRenderer::Mount()
{
    return Read(m_mount);
}

int CFaskelRenderer::SetMount(int mount)
{
    return Change(m_mount, mount, FASKEL_MOUNT_CEILING, FASKEL_MOUNT_DESKTOP);
}

int CFaskelRenderer::Shape()
{
    return Read(m_shape);
}

int CFaskelRenderer::SetShape(int shape)
{
    return Change(m_shape, shape, FASKEL_SHAPE_ORIGINAL, FASKEL_SHAPE_QUAD);
}

// The centre and radii are in picture pixels and the rotation is in degrees; Draw converts them.
// Once set, they replace the centred circle that Draw assumes otherwise.
int CFaskelRenderer::SetLens(int centerX, int centerY, int radiusX, int radiusY, int rotation)
{
    if (centerX < 0 || centerY < 0 || radiusX <= 0 || radiusY <= 0)
        return FASKEL_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lensSet = true;
    m_lens[0] = centerX;
    m_lens[1] = centerY;
    m_lens[2] = radiusX;
    m_lens[3] = radiusY;
    m_lens[4] = rotation;
    return FASKEL_OK;
}

// Collects the crops that Layout stacks as strips in the panoramic type. The scales are the size
// of the caller's coordinate space: left 50, right 150 with scaleX 200 gives x 0.25 and width 0.5.
// Parts outside the picture are cut off, and a rectangle with nothing left is refused.
int CFaskelRenderer::AddDisplayRect(int left, int top, int right, int bottom, int scaleX, int scaleY)
{
    if (scaleX <= 0 || scaleY <= 0 || right <= left || bottom <= top)
        return FASKEL_ERR_PARAM;
    const QRectF rect = QRectF(
        double(left) / scaleX, double(top) / scaleY, double(right - left) / scaleX, double(bottom - top) / scaleY)
                            .intersected(QRectF(0, 0, 1, 1));
    if (rect.isEmpty())
        return FASKEL_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Draw clears m_rectsOpen, so the first rectangle after a Draw starts a new list and later
    // ones extend it. All rectangles of one set therefore belong between two draws.
    if (!m_rectsOpen) {
        m_nextRects.clear();
        m_rectsOpen = true;
    }
    if (int(m_nextRects.size()) >= kMaxRects)
        return FASKEL_ERR_PARAM;
    m_nextRects.push_back(rect);
    m_rects = m_nextRects;
    return FASKEL_OK;
}

// ---------------------------------------------------------------- gestures

void CFaskelRenderer::Clamp()
{
    // The size is limited before the position, because the furthest allowed position depends on
    // it: with width 0.25, an x of 0.9 is pulled back to 0.75. A side of 1/8 is the closest zoom.
    const double w = std::max(1.0 / 8, std::min(1.0, m_source.width()));
    const double h = std::max(1.0 / 8, std::min(1.0, m_source.height()));
    const double x = std::max(0.0, std::min(1.0 - w, m_source.x()));
    const double y = std::max(0.0, std::min(1.0 - h, m_source.y()));
    m_source = QRectF(x, y, w, h);
    m_fov = std::max(kMinFov, std::min(kMaxFov, m_fov));
    // On a wall mount tilt 0 looks along the lens axis, so it may swing 60 degrees either way. On
    // the other mounts it runs from the horizon at 0 to the lens axis at 90 degrees.
    if (m_mount == FASKEL_MOUNT_WALL)
        m_tilt = std::max(-kPi / 3, std::min(kPi / 3, m_tilt));
    else
        m_tilt = std::max(0.0f, std::min(kPi / 2, m_tilt));
    // fmod keeps the sign, so the angles stay between minus and plus one full turn. The shader
    // uses them only through sin and cos, where a negative angle works as well.
    m_pan = std::fmod(m_pan, 2 * kPi);
    m_turn = std::fmod(m_turn, 2 * kPi);
}

// Moves the view by a drag in view pixels. Callers hold m_mutex and have checked that m_width and
// m_height are positive, since both are divisors here.
void CFaskelRenderer::MoveView(double dx, double dy)
{
    if (m_type == FASKEL_TYPE_PANORAMIC || m_shape == FASKEL_SHAPE_ORIGINAL) {
        // The crop moves against the drag so that the picture follows the finger. In a view 1000
        // wide with a crop width of 0.5, dragging 100 to the right shifts the crop by -0.05.
        m_source.translate(-dx / m_width * m_source.width(), -dy / m_height * m_source.height());
    } else if (m_shape == FASKEL_SHAPE_PANORAMA || m_shape == FASKEL_SHAPE_DOUBLE_PANORAMA) {
        // A drag across the full width turns the panorama once round; vertical movement has no
        // effect here.
        m_turn -= float(dx / m_width * 2 * kPi);
    } else {
        // m_width cancels out, so a pixel turns the view by the same angle in both directions.
        // With a 90 degree field and a height of 900, 100 pixels are 10 degrees.
        m_pan -= float(dx / m_width * m_fov * m_width / m_height);
        m_tilt += float(dy / m_height * m_fov);
    }
    Clamp();
}

int CFaskelRenderer::TouchDown(float x, float y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_touching = true;
    m_touch = QPointF(x, y);
    // Putting a finger down stops a fling that is still running.
    m_fling = QPointF();
    return FASKEL_OK;
}

// Only ends the touch. The motion afterwards comes from a separate call to Fling.
int CFaskelRenderer::TouchUp(float x, float y)
{
    (void)x;
    (void)y;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_touching = false;
    return FASKEL_OK;
}

int CFaskelRenderer::TouchMove(float x, float y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a known starting point or view size there is no distance to apply, so this move only
    // becomes the start for the next one.
    if (!m_touching || m_width <= 0 || m_height <= 0) {
        m_touching = true;
        m_touch = QPointF(x, y);
        return FASKEL_OK;
    }
    MoveView(x - m_touch.x(), y - m_touch.y());
    m_touch = QPointF(x, y);
    return FASKEL_OK;
}

int CFaskelRenderer::Fling(float speedX, float speedY)
{
    if (!std::isfinite(speedX) || !std::isfinite(speedY))
        return FASKEL_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fling = QPointF(speedX, speedY);
    // Starts the clock now, so the first step of Advance does not count the time since the
    // previous draw.
    m_lastDraw = Clock::now();
    return FASKEL_OK;
}

int CFaskelRenderer::Pinch(float scale)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale))
        return FASKEL_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_type == FASKEL_TYPE_PANORAMIC || m_shape == FASKEL_SHAPE_ORIGINAL) {
        // Zooms about the centre of the crop: scale 2 turns a full crop into x 0.25, width 0.5.
        // Clamp then pushes it back inside the picture if needed.
        const QPointF centre = m_source.center();
        const QSizeF size(m_source.width() / scale, m_source.height() / scale);
        m_source = QRectF(QPointF(centre.x() - size.width() / 2, centre.y() - size.height() / 2), size);
    } else {
        m_fov /= scale;
    }
    Clamp();
    return FASKEL_OK;
}

int CFaskelRenderer::AutoAdjust()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Clamp();
    return FASKEL_OK;
}

// Carries a fling forward to the time of this draw. Draw calls it with m_mutex held and before
// Layout, so the tiles already show the moved view.
void CFaskelRenderer::Advance(Clock::time_point now)
{
    if (m_fling.isNull() || m_width <= 0 || m_height <= 0) {
        m_lastDraw = now;
        return;
    }
    // A step counts as at most 0.1 seconds, so a long gap between draws does not make the view
    // jump.
    const double dt = std::min(0.1, std::chrono::duration<double>(now - m_lastDraw).count());
    m_lastDraw = now;
    MoveView(m_fling.x() * dt, m_fling.y() * dt);
    // The motion dies away within about a second.
    m_fling *= std::exp(-3.0 * dt);
    // The exponential decay never reaches zero by itself. A fling of 1000 pixels per second is
    // down to about 50 after one second and is ended once both speeds fall below 5.
    if (std::abs(m_fling.x()) < 5 && std::abs(m_fling.y()) < 5)
        m_fling = QPointF();
}

// ---------------------------------------------------------------- drawing

std::vector<CFaskelRenderer::Tile> CFaskelRenderer::Layout() const
{
    std::vector<Tile> tiles;
    const int w = m_width;
    const int h = m_height;
    // Starts from a zeroed tile because Draw uploads every field for each tile, including those
    // its mode does not use.
    auto tile = [](int x, int y, int width, int height, int mode) {
        Tile t {};
        t.x = x;
        t.y = y;
        t.width = width;
        t.height = height;
        t.mode = mode;
        t.source = QRectF(0, 0, 1, 1);
        return t;
    };
    if (m_type == FASKEL_TYPE_PANORAMIC) {
        if (m_rects.empty()) {
            Tile t = tile(0, 0, w, h, 0);
            t.source = m_source;
            tiles.push_back(t);
        } else {
            const int count = int(m_rects.size());
            for (int i = 0; i < count; ++i) {
                // Each strip ends exactly where the next begins, so rounding leaves no gap: a
                // height of 100 in 3 strips gives tops 0, 33, 66 and heights 33, 33, 34.
                const int top = h * i / count;
                Tile t = tile(0, top, w, h * (i + 1) / count - top, 0);
                t.source = m_rects[size_t(i)];
                tiles.push_back(t);
            }
        }
        return tiles;
    }
    switch (m_shape) {
    case FASKEL_SHAPE_PANORAMA:
    case FASKEL_SHAPE_DOUBLE_PANORAMA: {
        // A wall mount shows half a turn in a single strip, even in the double shape. On other
        // mounts the double shape gives two strips of half a turn each, the lower one starting
        // where the upper one ends.
        const bool wall = m_mount == FASKEL_MOUNT_WALL;
        const bool twice = m_shape == FASKEL_SHAPE_DOUBLE_PANORAMA && !wall;
        const int parts = twice ? 2 : 1;
        for (int i = 0; i < parts; ++i) {
            const int top = h * i / parts;
            Tile t = tile(0, top, w, h * (i + 1) / parts - top, 1);
            t.panSpan = wall ? kPi : 2 * kPi / parts;
            t.panStart = m_turn + i * t.panSpan;
            tiles.push_back(t);
        }
        break;
    }
    case FASKEL_SHAPE_PTZ: {
        Tile t = tile(0, 0, w, h, 2);
        t.pan = m_pan;
        t.tilt = m_tilt;
        tiles.push_back(t);
        break;
    }
    case FASKEL_SHAPE_QUAD:
        for (int i = 0; i < 4; ++i) {
            const int col = i % 2;
            const int row = i / 2;
            const int left = w * col / 2;
            const int top = h * row / 2;
            Tile t = tile(left, top, w * (col + 1) / 2 - left, h * (row + 1) / 2 - top, 2);
            // The four views share one tilt and look 90 degrees apart, so a drag turns them
            // together.
            t.pan = m_pan + i * kPi / 2;
            t.tilt = m_tilt;
            tiles.push_back(t);
        }
        break;
    default: {
        Tile t = tile(0, 0, w, h, 0);
        t.source = m_source;
        tiles.push_back(t);
        break;
    }
    }
    return tiles;
}

// Puts a header for the context's language before the shared shader bodies. The #version line must
// come first in GLSL, which is why the bodies have none. m_es and m_core must be set beforehand.
bool CFaskelRenderer::BuildProgram(QOpenGLFunctions *gl)
{
    std::string vertexHead;
    std::string fragmentHead;
    if (m_es) {
        vertexHead = "#version 100\n#define ATTR attribute\n#define OUT varying\n";
        fragmentHead = "#version 100\nprecision highp float;\n#define IN varying\n#define TEX texture2D\n"
                       "#define FRAG gl_FragColor\n";
    } else if (m_core) {
        vertexHead = "#version 150\n#define ATTR in\n#define OUT out\n";
        fragmentHead
            = "#version 150\n#define IN in\n#define TEX texture\nout vec4 fragColor;\n#define FRAG fragColor\n";
    } else {
        vertexHead = "#version 120\n#define ATTR attribute\n#define OUT varying\n";
        fragmentHead = "#version 120\n#define IN varying\n#define TEX texture2D\n#define FRAG gl_FragColor\n";
    }
    const unsigned vertex = Compile(gl, GL_VERTEX_SHADER, vertexHead + kVertexBody);
    const unsigned fragment = Compile(gl, GL_FRAGMENT_SHADER, fragmentHead + kFragmentBody);
    if (!vertex || !fragment) {
        if (vertex)
            gl->glDeleteShader(vertex);
        if (fragment)
            gl->glDeleteShader(fragment);
        return false;
    }
    m_program = gl->glCreateProgram();
    gl->glAttachShader(m_program, vertex);
    gl->glAttachShader(m_program, fragment);
    // A fixed location takes effect only at linking, so it has to be bound before glLinkProgram.
    // m_attrPos relies on it being 0.
    gl->glBindAttribLocation(m_program, 0, "a_pos");
    gl->glLinkProgram(m_program);
    // The program keeps attached shaders alive, so deleting them here only drops our own hold on
    // them.
    gl->glDeleteShader(vertex);
    gl->glDeleteShader(fragment);
    GLint linked = 0;
    gl->glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        gl->glDeleteProgram(m_program);
        m_program = 0;
        return false;
    }
    m_attrPos = 0;
    // A uniform that the linker removed gets location -1, and glUniform calls ignore that value.
    for (const char *name : { "u_y", "u_u", "u_v", "u_mode", "u_src", "u_center", "u_radius", "u_rotation", "u_mount",
             "u_panStart", "u_panSpan", "u_pan", "u_tilt", "u_fov", "u_aspect" })
        m_uniforms[name] = gl->glGetUniformLocation(m_program, name);
    return true;
}

// Creates the GL objects once in the current context; later calls return at once until FreeGl
// clears m_prepared.
int CFaskelRenderer::Prepare()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return FASKEL_ERR_CONTEXT;
    if (m_prepared)
        return FASKEL_OK;
    QOpenGLFunctions *gl = context->functions();
    // Both flags are needed before BuildProgram, which picks the GLSL header by them.
    m_es = context->isOpenGLES();
    m_core = !m_es && context->format().profile() == QSurfaceFormat::CoreProfile;
    while (gl->glGetError() != GL_NO_ERROR) { }
    if (!BuildProgram(gl))
        return FASKEL_ERR_GL;
    gl->glGenTextures(3, m_textures);
    for (unsigned texture : m_textures) {
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    static const float quad[8] = { -1, -1, 1, -1, -1, 1, 1, 1 };
    // The core profile cannot draw without a vertex array object. It also remembers the attribute
    // setup made below, so Draw only binds it there, while other contexts set up the attribute at
    // each draw.
    if (m_core) {
        QOpenGLExtraFunctions *extra = context->extraFunctions();
        extra->glGenVertexArrays(1, &m_vertexArray);
        extra->glBindVertexArray(m_vertexArray);
    }
    gl->glGenBuffers(1, &m_buffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    gl->glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    if (m_core) {
        gl->glEnableVertexAttribArray(GLuint(m_attrPos));
        gl->glVertexAttribPointer(GLuint(m_attrPos), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        context->extraFunctions()->glBindVertexArray(0);
    }
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Size 0 marks the textures as having no storage yet, which makes the first upload in Draw
    // allocate it and keeps Draw from drawing tiles before a picture has come.
    m_textureWidth = 0;
    m_textureHeight = 0;
    const int result = Check(gl);
    if (result != FASKEL_OK) {
        FreeGl(gl);
        return result;
    }
    m_prepared = true;
    return FASKEL_OK;
}

// Also cleans up after a Prepare that failed at its last check, so each object is tested before
// deletion. Zeroing the names afterwards makes a repeated call do nothing and lets Prepare start
// anew.
void CFaskelRenderer::FreeGl(QOpenGLFunctions *gl)
{
    if (m_program)
        gl->glDeleteProgram(m_program);
    if (m_textures[0])
        gl->glDeleteTextures(3, m_textures);
    if (m_buffer)
        gl->glDeleteBuffers(1, &m_buffer);
    if (m_vertexArray && QOpenGLContext::currentContext())
        QOpenGLContext::currentContext()->extraFunctions()->glDeleteVertexArrays(1, &m_vertexArray);
    m_program = 0;
    std::memset(m_textures, 0, sizeof m_textures);
    m_buffer = 0;
    m_vertexArray = 0;
    m_prepared = false;
}

// Needs the current context and a successful Prepare, and returns an error code without drawing
// otherwise.
int CFaskelRenderer::Draw()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return FASKEL_ERR_CONTEXT;
    if (!m_prepared)
        return FASKEL_ERR_STATE;
    QOpenGLFunctions *gl = context->functions();

    std::vector<Tile> tiles;
    bool upload = false;
    int pictureWidth = 0;
    int pictureHeight = 0;
    float lens[5] = {};
    int mount = 0;
    float fov = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Advance(Clock::now());
        m_rectsOpen = false;
        if (m_newPicture) {
            // Swapping takes the new picture without copying under the lock, so SetPicture is not
            // held up during the upload. The old buffer goes back to m_yuv for reuse.
            m_upload.swap(m_yuv);
            m_newPicture = false;
            upload = true;
        }
        pictureWidth = m_pictureWidth;
        pictureHeight = m_pictureHeight;
        if (m_lensSet) {
            for (int i = 0; i < 5; ++i)
                lens[i] = float(m_lens[i]);
        } else {
            // Without SetLens the largest centred circle is assumed: for 1920x1080 the centre is
            // 960, 540 and the radius 540.
            lens[0] = pictureWidth / 2.0f;
            lens[1] = pictureHeight / 2.0f;
            lens[2] = lens[3] = std::min(pictureWidth, pictureHeight) / 2.0f;
        }
        mount = m_mount;
        fov = m_fov; // gestures change it on other threads
        viewWidth = m_width;
        viewHeight = m_height;
        tiles = Layout();
    }
    // Drops errors left by earlier GL calls, so that the result of Check below speaks for this
    // draw alone.
    while (gl->glGetError() != GL_NO_ERROR) { }

    // The core profile has no luminance textures. A single red channel does the same job, because
    // the shader reads only .r.
    const GLenum internal = m_core ? GL_R8 : GL_LUMINANCE;
    const GLenum format = m_core ? GL_RED : GL_LUMINANCE;
    if (upload) {
        const int cw = (pictureWidth + 1) / 2;
        const int ch = (pictureHeight + 1) / 2;
        const uint8_t *planes[3] = { m_upload.data(), m_upload.data() + size_t(pictureWidth) * size_t(pictureHeight),
            m_upload.data() + size_t(pictureWidth) * size_t(pictureHeight) + size_t(cw) * size_t(ch) };
        const int widths[3] = { pictureWidth, cw, cw };
        const int heights[3] = { pictureHeight, ch, ch };
        const bool resize = pictureWidth != m_textureWidth || pictureHeight != m_textureHeight;
        // Plane rows are packed without padding. At the default alignment of 4, a row 5 bytes wide
        // would be read as 8 and the picture would come out skewed.
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int i = 0; i < 3; ++i) {
            gl->glBindTexture(GL_TEXTURE_2D, m_textures[i]);
            // New storage is allocated only when the picture size changes; otherwise the existing
            // textures are overwritten in place.
            if (resize)
                gl->glTexImage2D(
                    GL_TEXTURE_2D, 0, GLint(internal), widths[i], heights[i], 0, format, GL_UNSIGNED_BYTE, planes[i]);
            else
                gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, widths[i], heights[i], format, GL_UNSIGNED_BYTE, planes[i]);
        }
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        m_textureWidth = pictureWidth;
        m_textureHeight = pictureHeight;
    }

    // Tiles are drawn flat at one depth, so a depth test left on by the host could reject them.
    // Its state is put back at the end.
    const GLboolean depth = gl->glIsEnabled(GL_DEPTH_TEST);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glViewport(0, 0, viewWidth, viewHeight);
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (m_textureWidth > 0 && viewWidth > 0 && viewHeight > 0) {
        gl->glUseProgram(m_program);
        for (int i = 0; i < 3; ++i) {
            gl->glActiveTexture(GL_TEXTURE0 + unsigned(i));
            gl->glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        }
        gl->glUniform1i(m_uniforms["u_y"], 0);
        gl->glUniform1i(m_uniforms["u_u"], 1);
        gl->glUniform1i(m_uniforms["u_v"], 2);
        // Centre and radii become fractions of the picture, each by its own side. A radius of 540
        // in 1920x1080 gives 0.28125 and 0.5, which is still a circle in pixels.
        gl->glUniform2f(m_uniforms["u_center"], lens[0] / m_textureWidth, lens[1] / m_textureHeight);
        gl->glUniform2f(m_uniforms["u_radius"], lens[2] / m_textureWidth, lens[3] / m_textureHeight);
        gl->glUniform1f(m_uniforms["u_rotation"], lens[4] * kPi / 180.0f);
        gl->glUniform1i(m_uniforms["u_mount"], mount);
        gl->glUniform1f(m_uniforms["u_fov"], fov);
        if (m_core) {
            context->extraFunctions()->glBindVertexArray(m_vertexArray);
        } else {
            gl->glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
            gl->glEnableVertexAttribArray(GLuint(m_attrPos));
            gl->glVertexAttribPointer(GLuint(m_attrPos), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        for (const Tile &tile : tiles) {
            if (tile.width <= 0 || tile.height <= 0)
                continue;
            // GL counts y from the bottom and tiles from the top: in a view 100 high, a tile at y
            // 0 with height 33 goes to y 67.
            gl->glViewport(tile.x, viewHeight - tile.y - tile.height, tile.width, tile.height);
            gl->glUniform1i(m_uniforms["u_mode"], tile.mode);
            gl->glUniform4f(m_uniforms["u_src"], float(tile.source.x()), float(tile.source.y()),
                float(tile.source.width()), float(tile.source.height()));
            gl->glUniform1f(m_uniforms["u_panStart"], tile.panStart);
            gl->glUniform1f(m_uniforms["u_panSpan"], tile.panSpan);
            gl->glUniform1f(m_uniforms["u_pan"], tile.pan);
            gl->glUniform1f(m_uniforms["u_tilt"], tile.tilt);
            // The field of view covers the tile's height, and the width follows from the aspect.
            // At 90 degrees a 2:1 tile sees about 127 degrees across.
            gl->glUniform1f(m_uniforms["u_aspect"], float(tile.width) / float(tile.height));
            gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        if (m_core) {
            context->extraFunctions()->glBindVertexArray(0);
        } else {
            gl->glDisableVertexAttribArray(GLuint(m_attrPos));
            gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        // Leaves texture unit 0 active, which the next upload relies on when it binds its
        // textures, and unbinds the program for the host's own drawing.
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glUseProgram(0);
        gl->glViewport(0, 0, viewWidth, viewHeight);
    }
    if (depth)
        gl->glEnable(GL_DEPTH_TEST);
    return Check(gl);
}
