#include "CPlayerLibrary.h"

#include "CAudioCapture.h"
#include "CFileConverter.h"
#include "CSoundOut.h"

#include <QCoreApplication>

#include <mutex>

namespace playcore {

namespace {

CPlayerLibrary *g_instance = nullptr;
std::once_flag g_postRoutine;

} // namespace

CPlayerLibrary &CPlayerLibrary::Instance(StreamFormat format)
{
    static CPlayerLibrary instance(format);
    return instance;
}

CPlayerLibrary::CPlayerLibrary(StreamFormat format)
    : m_ports(format)
{
    // Made first, so they are destroyed after this object, whose Shutdown uses them.
    CFileConverter::Instance();
    CAudioCapture::Instance();
    CSoundOut::Instance();
    g_instance = this;
}

CPlayerLibrary::~CPlayerLibrary()
{
    Shutdown();
    g_instance = nullptr;
}

void CPlayerLibrary::OnApplicationEnd()
{
    if (g_instance)
        g_instance->Shutdown();
}

CPlayPort *CPlayerLibrary::Port(int port)
{
    // Threads and widgets of ours must be gone before the application object is.
    if (QCoreApplication::instance())
        std::call_once(g_postRoutine, []() { qAddPostRoutine(&CPlayerLibrary::OnApplicationEnd); });
    return m_ports.Get(port);
}

void CPlayerLibrary::Shutdown()
{
    m_ports.StopAll();
    CFileConverter::Instance().Shutdown();
    CAudioCapture::Instance().Shutdown();
    CSoundOut::Instance().Shutdown();
}

} // namespace playcore
