/*
 * Shows OSD lines of one channel in a two-column grid of width-limited edits. setOsdLines must
 * come first: it creates the edits and remembers the channel, which getOsdLines later uses to find
 * the same block. The buttons only end the dialog with accept or reject, and writing the text back
 * is a separate call by the owner.
 */
#include "COsdInfoDlg.h"

#include "COSDInfoLineEdit.h"
#include "OverlayLayout.h"
#include "core/RecordText.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace overlay_layout;

namespace {
// Width units for one line: 32 Latin letters, or 16 ideographs at two units each.
constexpr int kBudget = 32;
}

COsdInfoDlg::COsdInfoDlg(QWidget *parent)
    : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_COsdInfoDlg"));
    setWindowTitle(tr("COsdInfoDlg"));
    resize(297, 199);
    m_layout = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_layout->addLayout(m_grid);
    m_layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *row = new QHBoxLayout;
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setText(tr("OK"));
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setText(tr("Cancel"));
    row->addStretch();
    row->addWidget(m_ok);
    row->addStretch();
    row->addWidget(m_cancel);
    row->addStretch();
    m_layout->addLayout(row);
    connect(m_ok, &QToolButton::clicked, this, &COsdInfoDlg::on_btnOK_clicked);
    connect(m_cancel, &QToolButton::clicked, this, &COsdInfoDlg::on_btnCancel_clicked);
    applyScaledSizes();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// Runs once from the constructor, before any edit exists, so the edits get their scaled size where
// setOsdLines creates them.
void COsdInfoDlg::applyScaledSizes()
{
    m_layout->setContentsMargins(scaledPixels(10), scaledPixels(40), scaledPixels(10), scaledPixels(10));
    m_layout->setSpacing(scaledPixels(10));
    m_grid->setHorizontalSpacing(scaledPixels(10));
    m_grid->setVerticalSpacing(scaledPixels(10));
    for (QToolButton *button : { m_ok, m_cancel })
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
    adjustSize();
}

void COsdInfoDlg::setOsdLines(int count, int channel, const char *blocks)
{
    // Both values are clamped because they become offsets into the record.
    m_count = std::clamp(count, 0, kOsdLineCount);
    m_channel = std::clamp(channel, 0, kChannels - 1);
    for (int i = 0; i < m_count; ++i) {
        QLineEdit *edit = m_edits.value(i);
        if (!edit) {
            edit = new COSDInfoLineEdit(this, kBudget);
            edit->setObjectName(QStringLiteral("lineEditOsd%1").arg(i));
            edit->setFixedSize(scaledPixels(100), scaledPixels(22));
            m_grid->addWidget(edit, i / 2, i % 2);
            m_edits.insert(i, edit);
        }
        if (blocks) {
            // Setting the text also runs the edit's own width filter, so a stored line over the
            // budget is shown cut.
            edit->setText(RecordText::text(blocks + kOsdBlockSize * m_channel + osdLine(i), kOsdLineSize));
            // Show a long line from its start.
            edit->setCursorPosition(0);
        }
    }
    adjustSize();
}

// Writes to the channel given to the last setOsdLines. The map key is the line number, which
// selects the slot.
void COsdInfoDlg::getOsdLines(char *blocks) const
{
    if (!blocks)
        return;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        RecordText::copy(blocks + kOsdBlockSize * m_channel + osdLine(it.key()), kOsdLineSize, it.value()->text());
}

void COsdInfoDlg::on_btnOK_clicked()
{
    accept();
}

void COsdInfoDlg::on_btnCancel_clicked()
{
    reject();
}
