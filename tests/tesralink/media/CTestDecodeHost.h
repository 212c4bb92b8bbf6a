// A decode host for the media tests: draw callbacks per window group that
// count their calls per window, a settable OpenGL support value, and the
// status reports it gets. Install() makes it the channels' host until the
// object goes.
#pragma once

#include "CTestHost.h" // kKeepsPace
#include "media/IDecodeHost.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CTestDecodeHost : public IDecodeHost, public std::enable_shared_from_this<CTestDecodeHost>
{
public:
    struct Draw
    {
        int wnd = 0;
        uintptr_t hwnd = 0;
        int width = 0;
        int height = 0;
        int frameRate = 0;
        int bitRate = 0;
        intptr_t user = 0;
        bool painter = false; // the device context was a QPainter over a picture
    };

    static std::shared_ptr<CTestDecodeHost> Install(int openGL = 0);
    static void Uninstall();

    bool GetDrawCallback(int group, Tesra_DrawCallback *callback, intptr_t *user) override;
    int GetOpenGLSupport() override { return m_openGL.load(); }
    void SetOpenGLSupport(int support) override;
    void PostChannelStatus(int index, int value) override;

    // Groups that get a callback (all four by default); the user value is the group + 100.
    void SetGroups(std::vector<int> groups);
    void SetOpenGL(int value) { m_openGL = value; }
    int OpenGLWrites() const { return m_openGLWrites.load(); }

    int DrawCount(int wnd) const;
    int TotalDraws() const;
    Draw LastDraw(int wnd) const;

private:
    static void OnDraw(
        int wnd, void *dc, uintptr_t hwnd, int width, int height, int frameRate, int bitRate, intptr_t user);

    std::atomic<int> m_openGL { 0 };
    std::atomic<int> m_openGLWrites { 0 };
    mutable std::mutex m_mutex;
    std::vector<int> m_groups { 0, 1, 2, 3 };
    std::map<int, int> m_draws;
    std::map<int, Draw> m_last;
};
