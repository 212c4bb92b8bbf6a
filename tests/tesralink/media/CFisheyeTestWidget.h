// A host video window as the GUI makes it: a plain widget with the fisheye
// signals the decode channel and its render thread connect to, which notes
// every fisheye type it is told.
#pragma once

#include <QWidget>

#include <mutex>
#include <vector>

class CFisheyeTestWidget : public QWidget
{
    Q_OBJECT

public:
    struct FishType
    {
        int type;
        int mount;
        int shape;
    };

    explicit CFisheyeTestWidget(QWidget *parent = nullptr);

    // Before any widget: a private X display when there is none (OpenGL needs
    // one), then the application. Empty, or why there is no display.
    static QString PrepareApplication();

    std::vector<FishType> Types() const;
    bool Saw(int type) const;
    // Share of sampled pixels that differ from the window's own colour.
    double PaintedShare();

Q_SIGNALS:
    void sig_setVRFishType(int nType, int nMount, int nShape);
    void sig_setVRMountAndShapeType(int nMount, int nShape);
    void sig_vrMouseEventType(int kind, int x, int y, int value);

private:
    void Note(int type, int mount, int shape);

    mutable std::mutex m_mutex;
    std::vector<FishType> m_types;
};
