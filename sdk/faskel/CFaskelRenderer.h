// One fisheye renderer behind a FASKEL_HANDLE: the view state (type, mount,
// shape, lens, gestures) under a lock, the latest picture, and the OpenGL
// objects it made in the context that was current at Prepare.
#pragma once

#include "Faskel.h"

#include <QPointF>
#include <QRectF>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class QOpenGLFunctions;

class CFaskelRenderer
{
public:
    static constexpr int kMaxRects = 7;

    // The renderer behind a handle that Create made and Release has not ended; null otherwise.
    static CFaskelRenderer *FromHandle(FASKEL_HANDLE handle);
    static FASKEL_HANDLE Create();
    // Frees the OpenGL objects (when a context is current) and the renderer.
    static int Release(FASKEL_HANDLE handle);

    int SetAttribute(const char *name, const char *value);
    int Prepare();
    int Init(int width, int height);
    int Draw();
    int SetPicture(const unsigned char *yuv, int size, int width, int height);

    int Type();
    int SetType(int type);
    int Mount();
    int SetMount(int mount);
    int Shape();
    int SetShape(int shape);
    int SetLens(int centerX, int centerY, int radiusX, int radiusY, int rotation);
    int AddDisplayRect(int left, int top, int right, int bottom, int scaleX, int scaleY);

    int TouchDown(float x, float y);
    int TouchUp(float x, float y);
    int TouchMove(float x, float y);
    int Fling(float speedX, float speedY);
    int Pinch(float scale);
    int AutoAdjust();

private:
    using Clock = std::chrono::steady_clock;

    // One part of the drawing area and what it shows.
    struct Tile
    {
        int x, y, width, height; // pixels, top-left origin
        int mode; // 0 a rectangle of the picture, 1 panorama, 2 corrected view
        QRectF source; // mode 0, in picture fractions
        float panStart, panSpan; // mode 1
        float pan, tilt; // mode 2
    };

    CFaskelRenderer() = default;
    ~CFaskelRenderer() = default;
    int Read(const int &setting);
    // Sets one of type, mount and shape; a change resets the view.
    int Change(int &setting, int value, int lowest, int highest);
    void ResetView(); // under m_mutex
    // A drag or fling by (dx, dy) pixels, as the shape takes it; under m_mutex.
    void MoveView(double dx, double dy);
    void Clamp(); // under m_mutex
    void Advance(Clock::time_point now); // under m_mutex: fling motion
    std::vector<Tile> Layout() const; // under m_mutex
    bool BuildProgram(QOpenGLFunctions *gl);
    void FreeGl(QOpenGLFunctions *gl);

    std::mutex m_mutex;
    std::map<std::string, std::string> m_attributes;
    int m_type = FASKEL_TYPE_FISHEYE;
    int m_mount = FASKEL_MOUNT_CEILING;
    int m_shape = FASKEL_SHAPE_ORIGINAL;
    bool m_lensSet = false;
    int m_lens[5] = {}; // centre x, y, radius x, y (pixels), rotation (degrees)
    std::vector<QRectF> m_rects; // display rectangles, picture fractions
    bool m_rectsOpen = false; // a set is being given (no draw since its first rectangle)
    std::vector<QRectF> m_nextRects;
    int m_width = 0;
    int m_height = 0;

    // View.
    QRectF m_source { 0, 0, 1, 1 };
    float m_pan = 0;
    float m_tilt = 0;
    float m_fov = 0;
    float m_turn = 0;
    bool m_touching = false;
    QPointF m_touch;
    QPointF m_fling;
    Clock::time_point m_lastDraw;

    // Picture.
    std::vector<uint8_t> m_yuv;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    bool m_newPicture = false;

    // OpenGL (the preparing context's thread).
    bool m_prepared = false;
    bool m_core = false;
    bool m_es = false;
    unsigned m_program = 0;
    unsigned m_textures[3] = {};
    unsigned m_buffer = 0;
    unsigned m_vertexArray = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    int m_attrPos = -1;
    std::map<std::string, int> m_uniforms;
    std::vector<uint8_t> m_upload;
};
