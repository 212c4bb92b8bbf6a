// The plate pages that nothing in the program opens on their own, as roots a
// host can build by class name, bound to the host's device and channel. The
// area dialog shows over a generated 1280 x 720 picture with an area, its
// in-line and the plate boxes laid on it, as after a read. The plate
// configuration dialog opens at the size its owner gives it, on the tab the
// host's window number names (the first tab without one). The plate camera
// page stands beside a live window that plays the bound channel (play window
// 0 unless the host names one) and follows it.
#include "CLPRBlackListOpertionWidget.h"
#include "CLPRLedShowConfigWidget.h"
#include "CLPRLedShowWidget.h"
#include "CLPRPlateAreaSetDialog.h"
#include "CLPRRealPlayConfigWidget.h"
#include "CLabelPlateArea.h"
#include "CLprConfigDialog.h"
#include "core/CGlobalLogic.h"
#include "core/CRootRegistry.h"
#include "ui/ScaledPixels.h"
#include "ui/video/CVideoWnd.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Keeps the generated picture as long as the dialog.
class PictureHolder : public QObject
{
public:
    explicit PictureHolder(QObject *parent)
        : QObject(parent)
    { }
    QTemporaryDir dir;
};

QString samplePicture(PictureHolder *holder)
{
    if (!holder->dir.isValid())
        return QString();
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 720);
    sky.setColorAt(0, QColor(96, 120, 140));
    sky.setColorAt(1, QColor(60, 64, 70));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(420, 300, 440, 260), QColor(200, 200, 205)); // a car front
    painter.fillRect(QRect(570, 470, 140, 44), QColor(20, 60, 170)); // its plate
    painter.end();
    const QString path = holder->dir.filePath(QStringLiteral("capture.png"));
    return image.save(path) ? path : QString();
}

QWidget *makeAreaDialog(QWidget *parent, const RootBinding &binding)
{
    auto *dialog = new CLPRPlateAreaSetDialog(parent);
    dialog->setDeviceChannel(binding.device, binding.channel);
    const QString picture = samplePicture(new PictureHolder(dialog));
    dialog->setAreaConfig(nullptr, picture);
    Tesra_LPRAreaCfg area {};
    area.Area[0] = 2048;
    area.Area[1] = 2048;
    area.Area[2] = 4096;
    area.Area[3] = 4096;
    area.InLine[0] = 2048;
    area.InLine[1] = 5400;
    area.InLine[2] = 6144;
    area.InLine[3] = 5400;
    area.MaxPlateWidth = 160;
    area.MinPlateWidth = 100;
    dialog->pictureLabel()->loadAreaAndPicture(&area, picture);
    return dialog;
}

// A live window and the plate camera page bound to it. The window number is
// given back to the library unbound when the host goes.
class PlateCameraHost : public QWidget
{
public:
    PlateCameraHost(QWidget *parent, const RootBinding &binding)
        : QWidget(parent)
        , m_window(binding.window >= 0 ? binding.window : 0)
    {
        setObjectName(QStringLiteral("PlateCameraHost"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_video = new CVideoWnd(this);
        m_video->init(4, 1, 6);
        m_video->SetShowWndNum(1);
        m_video->SetActiveWnd(0);
        layout->addWidget(m_video, 1);
        m_page = new CLPRRealPlayConfigWidget(this);
        layout->addWidget(m_page);
        CGlobalLogic *logic = CGlobalLogic::Instance();
        logic->createPlayWindow(m_window, reinterpret_cast<uintptr_t>(m_video->getWndHandle(0)), 0);
        if (binding.device > 0) {
            m_playing = logic->startPreview(binding.device, binding.channel, m_window, 0) > 0;
            if (m_playing)
                m_video->setWndStatus(m_video->getWndHandle(0), 1);
        }
        m_page->setWndNo(m_window);
    }
    ~PlateCameraHost() override
    {
        if (CGlobalLogic *logic = CGlobalLogic::Peek()) {
            if (m_playing)
                logic->stopPreviewByWnd(m_window, 0);
            logic->createPlayWindow(m_window, 0, 0);
        }
    }

private:
    CVideoWnd *m_video = nullptr;
    CLPRRealPlayConfigWidget *m_page = nullptr;
    int m_window = 0;
    bool m_playing = false;
};

} // namespace

TESRA_REGISTER_ROOT(CLPRPlateAreaSetDialog, makeAreaDialog)
TESRA_REGISTER_ROOT(CLPRLedShowConfigWidget, [](QWidget *parent, const RootBinding &binding) -> QWidget * {
    auto *page = new CLPRLedShowConfigWidget(parent);
    page->setDeviceChannel(binding.device, binding.channel);
    return page;
})
TESRA_REGISTER_ROOT(CLPRLedShowWidget, [](QWidget *parent, const RootBinding &binding) -> QWidget * {
    auto *page = new CLPRLedShowWidget(parent);
    page->setDeviceChannel(binding.device, binding.channel);
    return page;
})
TESRA_REGISTER_ROOT(CLprConfigDialog, [](QWidget *parent, const RootBinding &binding) -> QWidget * {
    auto *dialog = new CLprConfigDialog(parent);
    dialog->setDeviceChannel(binding.device, binding.channel);
    dialog->resize(scaledPixels(750), scaledPixels(540));
    if (binding.window > 0 && binding.window < dialog->tabWidget()->count())
        dialog->tabWidget()->setCurrentIndex(binding.window);
    return dialog;
})
TESRA_REGISTER_ROOT(CLPRBlackListOpertionWidget, [](QWidget *parent, const RootBinding &binding) -> QWidget * {
    auto *page = new CLPRBlackListOpertionWidget(parent);
    page->setDeviceChannel(binding.device, binding.channel);
    return page;
})
TESRA_REGISTER_ROOT(CLPRRealPlayConfigWidget,
    [](QWidget *parent, const RootBinding &binding) -> QWidget * { return new PlateCameraHost(parent, binding); })
