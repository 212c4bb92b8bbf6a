/*
 * Gives tests a window that records the fisheye types signalled to it and can tell how much of it
 * was painted over. The constructor fills it with pure blue and connects the type signal to a slot
 * that appends to a list. That list is shared under a mutex, so other threads may query it.
 */
#include "CFisheyeTestWidget.h"

#include "CTestHost.h"
#include "CXvfbDisplay.h"

#include <QImage>
#include <QPalette>
#include <QPixmap>

CFisheyeTestWidget::CFisheyeTestWidget(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0, 0, 255));
    setPalette(colours);
    connect(this, &CFisheyeTestWidget::sig_setVRFishType, this, &CFisheyeTestWidget::Note);
}

QString CFisheyeTestWidget::PrepareApplication()
{
    QString why;
    CXvfbDisplay::Ensure(why);
    EnsureTestApplication();
    return why;
}

std::vector<CFisheyeTestWidget::FishType> CFisheyeTestWidget::Types() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_types;
}

bool CFisheyeTestWidget::Saw(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const FishType &seen : m_types) {
        if (seen.type == type)
            return true;
    }
    return false;
}

double CFisheyeTestWidget::PaintedShare()
{
    const QImage image = grab().toImage();
    int differing = 0;
    int samples = 0;
    for (int y = 2; y < image.height(); y += 8) {
        for (int x = 2; x < image.width(); x += 8) {
            const QColor colour = image.pixelColor(x, y);
            // The margins tolerate small colour shifts. Pixels are sampled every 8 from offset 2,
            // so a smaller painted spot can be missed.
            if (!(colour.blue() > 200 && colour.red() < 50 && colour.green() < 50))
                ++differing;
            ++samples;
        }
    }
    // A window too small for one sample gives 0 instead of a division by zero.
    return samples ? double(differing) / samples : 0.0;
}

void CFisheyeTestWidget::Note(int type, int mount, int shape)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_types.push_back({ type, mount, shape });
}
