/*
 * Carries out the title bar's buttons on the window it was made for. The maximise button works as
 * a two-state switch: m_maximized tells which way the next click goes, and m_normalGeometry holds
 * the way back.
 */
#include "CDialogTitle.h"

#include <QIcon>
#include <QScreen>
#include <QToolButton>

CDialogTitle::CDialogTitle(QWidget *window)
    : CTitleBar(window)
{
    m_maximized = false;
    m_minButton->hide();
}

void CDialogTitle::setSkinPath(const QString &folder)
{
    m_skinFolder = folder;
    loadButtonIcons(folder);
    setTitleAlignment(Qt::AlignCenter);
}

void CDialogTitle::onMinimal()
{
    if (m_window)
        m_window->showMinimized();
}

void CDialogTitle::onMaxNormal(bool)
{
    if (m_maximized) {
        if (m_window)
            m_window->setGeometry(m_normalGeometry);
        m_maxButton->setIcon(QIcon(m_skinFolder + QStringLiteral("/buttons/sys_max.png")));
        m_maxButton->setToolTip(tr("Max"));
    } else {
        if (m_window) {
            // Saved before the window grows, because the next click restores exactly this
            // rectangle.
            m_normalGeometry = m_window->geometry();
            if (const QScreen *screen = m_window->screen())
                m_window->setGeometry(screen->availableGeometry());
        }
        m_maxButton->setIcon(QIcon(m_skinFolder + QStringLiteral("/buttons/sys_normal.png")));
        m_maxButton->setToolTip(tr("Normal"));
    }
    m_maximized = !m_maximized;
    // Set from the flag, so the button also agrees when the slot is called from code instead of by
    // a click.
    m_maxButton->setChecked(m_maximized);
    Q_EMIT maximumSignal(m_maximized);
}

void CDialogTitle::onClose()
{
    if (m_window)
        m_window->hide();
    Q_EMIT closed();
}
