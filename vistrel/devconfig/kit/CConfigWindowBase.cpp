/*
 * Finds a page's configuration window by climbing its parents, starting above the page; null when
 * none matches.
 */
#include "CConfigWindowBase.h"

CConfigWindowBase *CConfigWindowBase::of(const QWidget *page)
{
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *window = qobject_cast<CConfigWindowBase *>(w))
            return window;
    }
    return nullptr;
}
