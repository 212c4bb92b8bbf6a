#include "CLoadingTableView.h"

#include "CSkinManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QResizeEvent>
#include <QScrollBar>

CLoadingTableView::CLoadingTableView(QWidget *parent, int reserved, bool large)
    : FreezeTableWidget(parent, reserved, large)
{
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    m_overlay = new QWidget(this);
    m_overlay->raise();
    auto *box = new QHBoxLayout(m_overlay);

    m_loadingLabel = new QLabel(this);
    m_loadingLabel->setObjectName(QStringLiteral("PageDisabledForwordPic"));
    m_loadingLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The picture grows with the interface scale, the label does not: the
    // picture stays centred in it.
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    const int side = large ? 124 : 64;
    m_loadingLabel->setFixedSize(side, side);
    m_loadingLabel->setBaseSize(side, side);
    const QString file
        = large ? QStringLiteral("/image/loading_64_64.gif") : QStringLiteral("/image/loading_32_32.gif");
    m_movie = new QMovie(skinPath() + file, QByteArray(), this);
    box->setAlignment(Qt::AlignCenter);
    if (m_movie->isValid()) {
        m_loadingLabel->setMovie(m_movie);
        m_movie->start();
    }
    box->addWidget(m_loadingLabel);

    connect(this, &CLoadingTableView::showLoading, this, [this]() {
        m_overlay->show();
        m_movie->start();
    });
    connect(this, &CLoadingTableView::hideLoading, this, [this]() {
        m_overlay->hide();
        m_movie->stop();
    });
}

void CLoadingTableView::showEvent(QShowEvent *event)
{
    m_overlay->raise();
    if (isEnabled())
        Q_EMIT hideLoading();
    else
        Q_EMIT showLoading();
    FreezeTableWidget::showEvent(event);
}

void CLoadingTableView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            Q_EMIT hideLoading();
        else
            Q_EMIT showLoading();
    }
    // The frame's own handling too: it keeps the frame width right when the
    // style changes.
    FreezeTableWidget::changeEvent(event);
}

void CLoadingTableView::resizeEvent(QResizeEvent *event)
{
    // The size of the table itself: the viewport's resizes arrive here too.
    m_overlay->resize(size());
    FreezeTableWidget::resizeEvent(event);
}
