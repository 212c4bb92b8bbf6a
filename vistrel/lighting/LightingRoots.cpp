// The lighting classes as roots a host can build by class name: nothing in
// the program opens them. The page bound to a device reads it; unbound it
// shows a sample controller so its four channel panels have something to
// show. The light control dialog is shown in place, loaded with a sample
// channel.
#include "core/CRootRegistry.h"
#include "lighting/CBallastChannelSetWidget.h"
#include "lighting/CBallastConfigWidget.h"
#include "lighting/CBallastSetWidget.h"
#include "lighting/CLightControlDialog.h"
#include "lighting/LightingCodec.h"

#include <QObject>

#include <cstring>

namespace {

Tesra_EBM_Cfg sampleChannel(int n)
{
    Tesra_EBM_Cfg lamp {};
    Lighting::encodeName(lamp.name, QStringLiteral("Lamp %1").arg(n + 1));
    lamp.openHour = 18;
    lamp.openMinute = 30;
    lamp.closeHour = 6;
    lamp.closeMinute = 0;
    const int modes[] = { 6, 9, 21, 0 };
    const int powers[] = { 7500, 255, 5000, 0 };
    lamp.mode = modes[n];
    lamp.power = powers[n];
    lamp.protectTemp = 55;
    lamp.illumSet = 200;
    lamp.gearA = 100;
    lamp.gearB = 75;
    lamp.gearC = 50;
    lamp.gearD = 20;
    return lamp;
}

QWidget *makePage(QWidget *parent, const RootBinding &binding)
{
    auto *page = new CBallastConfigWidget(parent);
    if (binding.device > 0) {
        page->onBindDeviceChannel(binding.device, -1);
        return page;
    }
    Tesra_EBM_CfgAll all {};
    std::memcpy(all.version, "105", 3);
    all.channel = -1;
    for (int n = 0; n < 4; ++n)
        all.channels[n] = sampleChannel(n);
    Q_EMIT page->settingsPanel()->deviceChange(&all);
    return page;
}

QWidget *makeDialog(QWidget *parent, const RootBinding &)
{
    auto *dialog = new CLightControlDialog(0, parent);
    dialog->setWindowFlags(Qt::Widget);
    dialog->m_systemTime = Lighting::now();
    dialog->initLightSet(sampleChannel(2));
    return dialog;
}

} // namespace

TESRA_REGISTER_ROOT(CBallastConfigWidget, makePage)
TESRA_REGISTER_ROOT(CLightControlDialog, makeDialog)
