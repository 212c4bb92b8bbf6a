/*
 * Answers the tour runner from the facade, the play-window list and a channel cache. Calls that
 * need the facade fetch it with Peek() and do nothing, or return 0 or false, when it is null.
 * Channel questions only read the cache; the models are asked by the cache's source function.
 */
#include "CTourFacadeHost.h"

#include "CTourChannelCache.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "ui/CModelManager.h"

#include <QStandardItemModel>

CTourFacadeHost::CTourFacadeHost()
    : m_channels(std::make_unique<CTourChannelCache>(
        [](long device, int channel) {
            // Fetched anew at each call instead of being kept, so without a model manager the
            // channel simply counts as 0.
            CModelManager *models = CModelManager::Peek();
            return models ? models->isChannelAvailable(device, channel) : 0;
        },
        [] {
            CGlobalLogic *facade = CGlobalLogic::Peek();
            return facade ? facade->tourProjects() : QList<Tesra_ProjectInfo>();
        }))
{
    if (CModelManager *models = CModelManager::Peek())
        m_channels->watch(models->model(1));
    // The projects decide which channels are asked about, so a new or removed one calls for a
    // refresh.
    if (CGlobalLogic *facade = CGlobalLogic::Peek()) {
        QObject::connect(facade, &CGlobalLogic::projectAdded, m_channels.get(), &CTourChannelCache::requestRefresh);
        QObject::connect(facade, &CGlobalLogic::projectRemoved, m_channels.get(), &CTourChannelCache::requestRefresh);
    }
}

CTourFacadeHost::~CTourFacadeHost() = default;

int CTourFacadeHost::findProjectAfter(int after, int group, Tesra_ProjectInfo *project)
{
    CGlobalLogic *facade = CGlobalLogic::Peek();
    return facade ? facade->findTourProjectAfter(after, group, project) : 0;
}

bool CTourFacadeHost::isWindowOpen(int window)
{
    PlayWindowInfo info;
    // The facade is tested first: without it the play state is not touched and the window counts
    // as closed.
    return CGlobalLogic::Peek() && CGlobalData::Instance()->findWindowInfo(window, &info);
}

void CTourFacadeHost::startPreview(long device, int channel, int window, int stream)
{
    if (CGlobalLogic *facade = CGlobalLogic::Peek())
        facade->startPreview(device, channel, window, stream);
}

void CTourFacadeHost::stopPreviewByWnd(int window)
{
    if (CGlobalLogic *facade = CGlobalLogic::Peek())
        facade->stopPreviewByWnd(window, 0);
}

void CTourFacadeHost::changeWindowMode(int mode)
{
    if (CGlobalLogic *facade = CGlobalLogic::Peek())
        facade->emitTourChangeWindowMode(mode);
}

int CTourFacadeHost::isChannelAvailable(long device, int channel)
{
    return m_channels->lookup(device, channel);
}

bool CTourFacadeHost::closeAllTourVideo()
{
    // Without the facade there is nothing to close.
    return CGlobalLogic::Peek() && CMainIni::getCloseAllTourVideo();
}

void CTourFacadeHost::tourStarting()
{
    // Fills the cache at once instead of queuing a request, so the first lookups find answers.
    // refresh() is bound to the cache's thread, so this call is too.
    m_channels->refresh();
}
