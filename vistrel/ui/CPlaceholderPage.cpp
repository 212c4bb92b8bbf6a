/*
 * Shows a centred caption and remembers a window mode, seeded from the shared data for live pages
 * and changed later through setWindowMode.
 */
#include "CPlaceholderPage.h"

#include "core/CGlobalData.h"

#include <QLabel>
#include <QVBoxLayout>

CPlaceholderPage::CPlaceholderPage(int functionId, const QString &caption, int firstWindow, QWidget *parent)
    : QWidget(parent)
    , m_functionId(functionId)
    , m_firstWindow(firstWindow)
{
    setObjectName(QStringLiteral("PlaceholderPage"));
    m_label = new QLabel(caption, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    auto *box = new QVBoxLayout(this);
    box->addWidget(m_label);
    // A live page (first windows 0, 64, 128, 192) keeps the grid size it had.
    if (firstWindow >= 0 && firstWindow < 256) {
        // Windows come 64 to a page, so first window 128 reads page 2.
        const int stored = CGlobalData::Instance()->getPageWndCount(firstWindow / 64);
        if (stored > 0)
            m_windowMode = stored;
    }
}

QString CPlaceholderPage::caption() const
{
    return m_label->text();
}

int CPlaceholderPage::setWindowMode(int count)
{
    // Accepts 1 to 64; otherwise the old mode stays and -1 is returned.
    if (count <= 0 || count > 64)
        return -1;
    m_windowMode = count;
    return 0;
}
