/*
 * Builds a row of three buttons above a stack of three pages and keeps both in maps under the same
 * index, so a button's number picks its page. A click passes through onButtonClicked to
 * setCurrentIndex, which has the page load its data, brings it to the front and marks its button.
 * initDlg opens the first page the same way, without a click, and clearData goes over all pages,
 * not just the visible one.
 */
#include "CNetDetectDialog.h"

#include "CNetLostConetLogInfo.h"
#include "CNetTrafficDetection.h"
#include "CNetworkTools.h"
#include "CVCenterButton.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

CNetDetectDialog::CNetDetectDialog(QWidget *parent)
    : CDialogWidget(parent, tr("Net Detect"))
{
    setObjectName(QStringLiteral("CNetDetectDialog"));

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("BoxDialog"));
    contentLayout()->addWidget(box);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setSpacing(0);
    boxLayout->setContentsMargins(0, 5, 0, 0);

    auto *pageFrame = new QFrame(box);
    m_stack = new QStackedLayout(pageFrame);
    pageFrame->setFixedHeight(scaledPixels(500));
    pageFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    // The order must match that of the button texts below, since the position becomes the index of
    // both. pageFrame owns the pages; the map only points to them.
    const QList<CNetDetectBaseWidget *> pages
        = { new CNetLostConetLogInfo(pageFrame), new CNetworkTools(pageFrame), new CNetTrafficDetection(pageFrame) };
    for (int i = 0; i < pages.size(); ++i) {
        m_stack->addWidget(pages[i]);
        m_pages.insert(i, pages[i]);
    }

    struct ButtonText
    {
        QString text;
        const char *normal;
        const char *hover;
    };
    const ButtonText texts[] = {
        { tr("Local Net Detect"), "/buttons/NetLostInfo.png", "/buttons/NetLostInfo_hover.png" },
        { tr("Remote Net Detect"), "/buttons/RemoteNet.png", "/buttons/RemoteNet_hover.png" },
        { tr("Net Traffic Detect"), "/buttons/NetTraffic.png", "/buttons/NetTraffic_hover.png" },
    };
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setAlignment(Qt::AlignCenter);
    const QSize iconSize(scaledPixels(80), scaledPixels(80));
    for (int i = 0; i < 3; ++i) {
        auto *button = new CVCenterButton(box, i, texts[i].text, iconSize, skinPath() + QLatin1String(texts[i].normal),
            skinPath() + QLatin1String(texts[i].hover), false);
        button->setFixedSize(scaledPixels(160), scaledPixels(100));
        connect(button, &CVCenterButton::clicked, this, &CNetDetectDialog::onButtonClicked);
        buttonRow->addWidget(button);
        m_buttons.insert(i, button);
    }
    // The button row is added before the page frame, though built after it, so that it stands on
    // top.
    boxLayout->addLayout(buttonRow);
    boxLayout->addWidget(pageFrame);
}

QWidget *CNetDetectDialog::currentPage() const
{
    return m_stack->currentWidget();
}

void CNetDetectDialog::onButtonClicked(int nIndex)
{
    setCurrentIndex(nIndex);
}

void CNetDetectDialog::setCurrentIndex(int nIndex)
{
    // An index without a page leaves the current page in front, while the loop below then unchecks
    // the buttons.
    if (CNetDetectBaseWidget *page = m_pages.value(nIndex, nullptr)) {
        page->showPage();
        m_stack->setCurrentWidget(page);
    }
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setChecked(it.key() == nIndex);
}

void CNetDetectDialog::initDlg(long lDeviceID)
{
    // The pages get the device first, because the showPage call made by setCurrentIndex may
    // already request data from it.
    for (CNetDetectBaseWidget *page : qAsConst(m_pages))
        page->setDeviceID(lDeviceID);
    setCurrentIndex(0);
}

void CNetDetectDialog::clearData()
{
    for (CNetDetectBaseWidget *page : qAsConst(m_pages))
        page->clearPage();
}
