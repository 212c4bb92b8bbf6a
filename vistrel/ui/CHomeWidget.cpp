/*
 * Stacks three button panels in a column and routes their clicks through one slot. addFunction
 * picks the button's size and leaves its creation to the panel; the panel's btnClicked then
 * reaches onFuctionSelected, which turns id 1 into a live page's id and emits the result.
 */
#include "CHomeWidget.h"

#include "CButtonPanel.h"
#include "CSkinManager.h"
#include "ScaledPixels.h"

#include <QVBoxLayout>

CHomeWidget::CHomeWidget(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("HomeWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString titles[3] = { tr("General Functions"), tr("Config Manager"), tr("Extensions") };
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new CButtonPanel(this);
        m_panels[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_panels[i]->setTitle(titles[i]);
        layout->addWidget(m_panels[i]);
        connect(m_panels[i], &CButtonPanel::btnClicked, this, &CHomeWidget::onFuctionSelected);
    }
}

int CHomeWidget::addFunction(
    int group, const QString &text, const QString &tip, const QIcon &icon, int id, const QString &pictureName)
{
    if (group < 0 || group > 2)
        return -1;
    QSize size(scaledPixels(140), scaledPixels(100));
    // The skin's image folder already matches the scale: the picture's own size.
    const QIcon picture(skinPath() + QStringLiteral("/buttons/") + pictureName + QStringLiteral("_normal.png"));
    const QList<QSize> sizes = picture.availableSizes();
    // An empty list means the icon offers no size, so the scaled default stays.
    if (!sizes.isEmpty())
        size = sizes.first();
    return m_panels[group]->addButton(text, tip, icon, id, size, pictureName);
}

CButtonPanel *CHomeWidget::panel(int group) const
{
    // Gives null for a group outside 0 to 2, so callers must check the result.
    return group >= 0 && group <= 2 ? m_panels[group] : nullptr;
}

void CHomeWidget::setRealPlayPageAllocator(RealPlayPageAllocator allocator)
{
    m_allocRealPlayPage = std::move(allocator);
}

void CHomeWidget::onFuctionSelected(int id)
{
    if (id == 1) {
        const int index = m_allocRealPlayPage ? m_allocRealPlayPage(1) : 0;
        // Index 2 gives id 4. The upper limit keeps an index such as 4 from becoming id 6, which
        // is past the live pages.
        id = index >= 0 && index <= 3 ? index + 2 : 5;
    }
    Q_EMIT selectedFuction(id);
}
