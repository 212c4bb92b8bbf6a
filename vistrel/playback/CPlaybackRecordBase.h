// The base of the playback page's record panels (file list, time bar, faces).
// The page drives whichever panel is current through the seven operations
// below; the base's versions do nothing. Derived panels redeclare them as
// public slots, so the page may connect its signals to them by member pointer.
//
// Arguments: "position" is the window's index in the grid (window number -
// page base), "window" the window number itself.
#pragma once

#include <QWidget>

class CPlaybackRecordBase : public QWidget
{
public:
    explicit CPlaybackRecordBase(int pageBase, QWidget *parent = nullptr);

    int wndBase() const { return m_wndBase; }

    virtual void onPlayOrPause(int position);
    virtual void StopPlayback(int window);
    virtual void onPreFrame(int window);
    virtual void onNextFrame(int window);
    virtual void onPlayRecord(int position);
    virtual void onPlaybackFasted(int position);
    virtual void onPlaybackSlowed(int position);

private:
    int m_wndBase;
};
