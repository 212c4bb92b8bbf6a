// A root of the page host's own, registered like the program's roots: it
// shows what it is bound to (the device's name from the facade, the channel,
// the window and the interface scale) in sizes that follow the scale.
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/CRootRegistry.h"

#include "tesralink/TesraLink.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *makeProbe(QWidget *parent, const RootBinding &binding)
{
    const float scale = CMainIni::getScale();
    auto *probe = new QFrame(parent);
    probe->setObjectName(QStringLiteral("MainWidget_CPagehostProbe"));
    probe->setFixedSize(int(320 * scale), int(180 * scale));
    probe->setStyleSheet(QStringLiteral("QFrame#MainWidget_CPagehostProbe { background: #20303c; }"
                                        "QLabel { color: #e8eef2; }"));
    QString device = QStringLiteral("none");
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    if (binding.device > 0 && CGlobalLogic::Instance()->getDeviceInfo(binding.device, &info) > 0)
        device = QString::fromUtf8(info.Name);
    auto *layout = new QVBoxLayout(probe);
    layout->setContentsMargins(int(12 * scale), int(12 * scale), int(12 * scale), int(12 * scale));
    for (const QString &line : { QStringLiteral("Device: %1 (%2)").arg(device).arg(binding.device),
             QStringLiteral("Channel: %1").arg(binding.channel), QStringLiteral("Window: %1").arg(binding.window),
             QStringLiteral("Scale: %1").arg(double(scale), 0, 'f', 2) }) {
        auto *label = new QLabel(line, probe);
        label->setObjectName(QStringLiteral("probeLine"));
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    return probe;
}

} // namespace

TESRA_REGISTER_ROOT(CPagehostProbe, makeProbe)
