/*
 * Lets the user edit a fixed table of channel names through a grid of line edits built at run
 * time. Setting the names copies the caller's tables and rebuilds the grid, typing only triggers a
 * length check, and the text goes back into the table when the names are fetched. The row order
 * ties the parts together: edit i belongs to slot i in both directions.
 */
#include "CChannelNameSet.h"

#include "OverlayLayout.h"
#include "core/RecordText.h"
#include "ui/BoxDialogPainting.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>
#include <cstring>

using namespace overlay_layout;

CChannelNameSet::CChannelNameSet(QWidget *parent)
    : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CChannelNameSet"));
    setWindowTitle(tr("ChannelName Setting"));
}

void CChannelNameSet::setChannelNames(const char *names, const char *region1, const char *region2, int N, int A, int D)
{
    m_names.assign(kNamesSize, 0);
    m_region1.assign(kNamesRegion1Size, 0);
    m_region2.assign(kNamesRegion2Size, 0);
    // The full table size is copied whatever N is, so a non-null pointer must have that many bytes
    // behind it. A null one leaves the zeros, which show as empty names.
    if (names)
        std::memcpy(m_names.data(), names, m_names.size());
    if (region1)
        std::memcpy(m_region1.data(), region1, m_region1.size());
    if (region2)
        std::memcpy(m_region2.data(), region2, m_region2.size());
    // The name table has 64 slots.
    m_count = std::clamp(N, 0, kChannels);
    m_analog = A;
    m_digital = D;
    buildRows();
}

void CChannelNameSet::buildRows()
{
    // A widget that still has a layout won't take a new one, so the old one goes first. Deleting
    // it leaves the labels, edits and buttons alive as children of the dialog, hence the second
    // sweep. The list is then cleared because its pointers dangle.
    delete layout();
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_edits.clear();
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(20));
    m_grid->setSpacing(scaledPixels(10));
    const int k = m_count == kChannels ? 4 : 2;
    for (int i = 0; i < m_count; ++i) {
        auto *label = new QLabel(tr("ChannelName") + QString::number(i + 1), this);
        // 100 pixels a label unless the skin's font needs more for the number.
        label->setFixedSize(
            std::max(scaledPixels(100), label->fontMetrics().horizontalAdvance(label->text()) + 2), scaledPixels(25));
        auto *edit = new QLineEdit(RecordText::text(m_names.data() + kNameSize * i, kNameSize), this);
        edit->setObjectName(QStringLiteral("lineEditName%1").arg(i + 1));
        edit->setFixedSize(scaledPixels(120), scaledPixels(25));
        // Each pair takes two grid columns. With k = 2, i = 5 lands in row 2, columns 2 and 3.
        m_grid->addWidget(label, i / k, 2 * (i % k));
        m_grid->addWidget(edit, i / k, 2 * (i % k) + 1);
        // Connected after the stored name is set, so filling the form raises no length message.
        connect(edit, &QLineEdit::textChanged, this, &CChannelNameSet::onChannelNameChanged);
        m_edits.append(edit);
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scaledPixels(10));
    auto *left = new QWidget(this);
    left->setFixedHeight(scaledPixels(30));
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *ok = new QToolButton(this);
    ok->setText(tr("OK"));
    auto *cancel = new QToolButton(this);
    cancel->setText(tr("Cancel"));
    for (QToolButton *button : { ok, cancel }) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
    }
    auto *right = new QWidget(this);
    right->setFixedHeight(scaledPixels(25));
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(left);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(right);
    // Rounds up so the buttons get a row below the last names: 5 channels at k = 2 fill rows 0 to
    // 2, and the buttons go in row 3.
    const int rows = (m_count + k - 1) / k;
    m_grid->addLayout(row, rows, 0, 1, 2 * k);
    connect(ok, &QToolButton::clicked, this, &CChannelNameSet::onBtnOk);
    connect(cancel, &QToolButton::clicked, this, &CChannelNameSet::onBtnCancel);
}

int CChannelNameSet::getChannelNames(char *names)
{
    if (m_names.empty())
        m_names.assign(kNamesSize, 0);
    for (int i = 0; i < m_edits.size(); ++i)
        RecordText::copy(m_names.data() + kNameSize * i, kNameSize, m_edits.at(i)->text());
    if (names)
        std::memcpy(names, m_names.data(), m_names.size());
    return 1;
}

void CChannelNameSet::onChannelNameChanged(const QString &text)
{
    // Counts UTF-8 bytes, since a slot is measured in bytes and needs one for the terminator. The
    // text itself is left as typed.
    if (text.toUtf8().size() >= kNameSize)
        showFancyMessage(tr("The channel name is too long!"));
}

void CChannelNameSet::onBtnOk()
{
    // Writes nothing to the table; the caller has to fetch the names afterwards.
    accept();
}

void CChannelNameSet::onBtnCancel()
{
    close();
}

void CChannelNameSet::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimizing, and must
    // not move the dialog back to the centre.
    if (event->spontaneous())
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->virtualGeometry();
    move(desktop.x() + (desktop.width() - width()) / 2, desktop.y() + (desktop.height() - height()) / 2);
}

void CChannelNameSet::resizeEvent(QResizeEvent *event)
{
    CBoxDialog::resizeEvent(event);
    // A mask doesn't follow the window's size, so it is rebuilt on each resize.
    if (hasRoundedCorners())
        setMask(roundedWindowMask(size(), 15));
}
