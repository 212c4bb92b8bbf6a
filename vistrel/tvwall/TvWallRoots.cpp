// The TV wall's classes that nothing in the program shows on their own, as
// roots a host can build by class name: the wall scene in a view, in edit
// mode with three decoders (one offline, one selected), the function bar and
// the two decoder channel dialogs.
#include "core/CMainIni.h"
#include "core/CRootRegistry.h"
#include "tvwall/CDecoderFuncBar.h"
#include "tvwall/CDecoderItem.h"
#include "tvwall/CDigiChannelCfgPanel.h"
#include "tvwall/CRemoteChannelCfgPanel.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "tvwall/QTVWallScene.h"

#include <memory>

namespace {

// Keeps the shown scheme alive as long as the view.
class SchemeHolder : public QObject
{
public:
    explicit SchemeHolder(QObject *parent)
        : QObject(parent)
    { }
    DecoderPreProgram scheme;
};

QWidget *makeWall(QWidget *parent, const RootBinding &)
{
    const double scale = CMainIni::getScale();
    auto *view = new QTVWall(parent);
    auto *holder = new SchemeHolder(view);
    holder->scheme.name = QStringLiteral("Hall");
    holder->scheme.used = true;
    const struct
    {
        int id;
        const char *name;
        QRect rect;
    } decoders[] = {
        { 7, "Decoder 7", QRect(120, 100, int(100 * scale), int(80 * scale)) },
        { 8, "Decoder 8", QRect(500, 260, int(240 * scale), int(150 * scale)) },
        { 9, "Decoder 9", QRect(1200, 500, int(160 * scale), int(120 * scale)) },
    };
    for (const auto &d : decoders) {
        auto wnd = std::make_unique<DecoderWndInfo>();
        wnd->devID = d.id;
        wnd->name = QString::fromLatin1(d.name);
        wnd->rect = d.rect;
        holder->scheme.windows.push_back(std::move(wnd));
    }
    auto *scene = new QTVWallScene(view);
    scene->setSceneRect(0, 0, 2000, 1000);
    scene->loadProgram(&holder->scheme);
    scene->setEditMode(true);
    scene->onDeviceDisconnect(9);
    scene->tile(8)->setSelected(true);
    view->setScene(scene);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    // The whole wall, at 0.45 of its units per interface scale step.
    view->scale(0.45 * scale, 0.45 * scale);
    view->resize(int(900 * scale), int(450 * scale));
    return view;
}

} // namespace

TESRA_REGISTER_ROOT(QTVWallScene, makeWall)
TESRA_REGISTER_ROOT(
    CDecoderFuncBar, [](QWidget *parent, const RootBinding &) -> QWidget * { return new CDecoderFuncBar(parent); })
TESRA_REGISTER_ROOT(CDigiChannelCfgPanel, [](QWidget *parent, const RootBinding &binding) -> QWidget * {
    auto *dialog = new CDigiChannelCfgPanel(parent);
    dialog->setDecoderDevice(binding.device);
    return dialog;
})
TESRA_REGISTER_ROOT(CRemoteChannelCfgPanel,
    [](QWidget *parent, const RootBinding &) -> QWidget * { return new CRemoteChannelCfgPanel(parent); })
