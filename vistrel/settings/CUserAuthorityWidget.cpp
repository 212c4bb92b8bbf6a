/*
 * Shows the rights of one client user as a table of check boxes and turns the boxes back into a
 * bit mask. onShowUserAuthority must run before the dialog is opened: it stores the record in
 * m_user and rebuilds the rows from its Right bits. The boxes in column 0 then hold the state,
 * which Select All can overwrite in one go. OK reads them into m_user.Right and emits the whole
 * record, while Cancel closes the dialog and emits nothing.
 */
#include "CUserAuthorityWidget.h"

#include "core/CMainIni.h"
#include "ui/BoxDialogPainting.h"
#include "ui/CWindowDragger.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

namespace {

// The position in this table is the bit number in Right, so reordering the entries would attach
// the names to other rights. The macro only marks the texts for translation under this class's
// context; onShowUserAuthority looks them up with tr(), using the text itself as the key.
const char *const kRightNames[CUserAuthorityWidget::kRightCount] = {
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Monitor"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Playback"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "PTZ"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "DeviceConfig"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "DeviceManger"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "ClientLog"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "AlarmConfig"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Emap"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "ClientConfig"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Record"),
};

} // namespace

CUserAuthorityWidget::CUserAuthorityWidget(QWidget *parent)
    : QDialog(parent, (Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint)
{
    // The record is a plain struct without initialisers, so it is zeroed here and holds no stray
    // values until onShowUserAuthority replaces it.
    std::memset(&m_user, 0, sizeof m_user);
    setObjectName(QStringLiteral("BoxDialog_CUserAuthorityDlg"));
    setWindowTitle(tr("User Rights"));
    setModal(true);

    auto *grid = new QGridLayout(this);
    grid->setSpacing(6);
    m_selectAll = new QCheckBox(tr("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    grid->addWidget(m_selectAll, 0, 0, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2, 1, 3);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewRight"));
    grid->addWidget(m_table, 1, 0, 1, 5);
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("CommonToolButton"));
    m_ok->setText(tr("OK"));
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setText(tr("Cancel"));
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    grid->addWidget(m_ok, 2, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    grid->addWidget(m_cancel, 2, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 4);
    // The frameless window has no title bar of its own, so the larger top margin leaves room for
    // the title that paintEvent draws.
    grid->setContentsMargins(scaledPixels(10), scaledPixels(50), scaledPixels(10), scaledPixels(10));

    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({ tr("No."), tr("Authority") });
    m_table->setModel(m_model);
    // This stops the texts from being edited, but a checkable item still toggles when its box is
    // clicked.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setColumnWidth(0, scaledPixels(70));
    m_table->setColumnWidth(1, scaledPixels(200));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    m_ok->setFixedSize(scaledPixels(70), scaledPixels(25));
    m_cancel->setFixedSize(scaledPixels(70), scaledPixels(25));
    setFixedSize(scaledPixels(300), scaledPixels(280));
    // Needs the fixed size set above, because rect() is measured here. If scaling leaves 300 x 280
    // unchanged, rect().center() is (149, 139); on a 1920 x 1080 screen at the origin, whose
    // centre is (959, 539), the dialog moves to (810, 400).
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    connect(m_selectAll, &QCheckBox::stateChanged, this, &CUserAuthorityWidget::onStateChangded);
    connect(m_ok, &QToolButton::clicked, this, &CUserAuthorityWidget::onBtnOk);
    connect(m_cancel, &QToolButton::clicked, this, &CUserAuthorityWidget::onBtnCancel);
    new CWindowDragger(this);
}

void CUserAuthorityWidget::onShowUserAuthority(Tesra_UserInfo user)
{
    m_user = user;
    // Removing the rows keeps the header labels set in the constructor, which clear() would drop
    // as well.
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < kRightCount; ++i) {
        auto *number = new QStandardItem(QStringLiteral("%1").arg(i + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setCheckable(true);
        // Row i shows bit i. With Right = 5 (binary 101) the rows numbered 1 and 3 are checked,
        // Monitor and PTZ.
        number->setCheckState(((m_user.Right >> i) & 1) ? Qt::Checked : Qt::Unchecked);
        auto *name = new QStandardItem(tr(kRightNames[i]));
        name->setTextAlignment(Qt::AlignCenter);
        m_model->insertRow(i, { number, name });
    }
    // Type 0 locks the boxes and OK, so setUserInfo cannot be sent from a click for that record;
    // Cancel stays usable.
    const bool editable = m_user.Type != 0;
    m_selectAll->setEnabled(editable);
    m_table->setEnabled(editable);
    m_ok->setEnabled(editable);
}

void CUserAuthorityWidget::onStateChangded(int state)
{
    // The signal carries the state as an int. Any value other than Qt::Checked, a partial check
    // included, clears the rows.
    const Qt::CheckState check = state == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->item(row, 0)->setCheckState(check);
}

void CUserAuthorityWidget::onBtnOk()
{
    // The mask is built from zero and not from the old Right, so bits without a row are lost: a
    // record that came in with 0xFFFF and all ten rows checked goes out with 0x3FF.
    int rights = 0;
    for (int row = 0; row < m_model->rowCount() && row < kRightCount; ++row) {
        if (m_model->item(row, 0)->checkState() == Qt::Checked)
            rights |= 1 << row;
    }
    m_user.Right = rights;
    // Emitted before accept(), so a directly connected receiver has handled the record by the time
    // exec() returns to the caller.
    Q_EMIT setUserInfo(m_user);
    accept();
}

void CUserAuthorityWidget::onBtnCancel()
{
    reject();
}

void CUserAuthorityWidget::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class handler runs, so the two never
        // paint on the dialog at the same time.
        QPainter painter(this);
        paintBoxDialogTitle(painter, width(), scaledPixels(65), windowTitle());
    }
    QDialog::paintEvent(event);
}

void CUserAuthorityWidget::resizeEvent(QResizeEvent *event)
{
    // The mask is cut for one particular size, so it has to be made anew whenever the size
    // changes.
    setMask(roundedWindowMask(size(), CMainIni::getBoxDialogTitleArcR()));
    QDialog::resizeEvent(event);
}
