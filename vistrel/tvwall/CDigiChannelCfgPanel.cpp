/*
 * Builds the dialog's controls in code and connects them to its slots. The constructor lays out a
 * five-column grid, then sets up the title bar and the list, fills the link modes and sets the
 * texts; the signals are connected last, so none of the earlier steps reaches a slot through a
 * signal. Close ends the dialog through reject(). The panel is also an event filter on the list's
 * viewport, where it takes drops before the list can handle them.
 */
#include "tvwall/CDigiChannelCfgPanel.h"

#include "platform/CAppFolder.h"
#include "tvwall/QTVWallScene.h"
#include "ui/CDialogTitle.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

CDigiChannelCfgPanel::CDigiChannelCfgPanel(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CDigiChannelCfgPanel"));
    resize(scaledPixels(361), scaledPixels(401));

    m_titlebar = new CDialogTitle(this);
    m_titlebar->setObjectName(QStringLiteral("m_titlebar"));
    // Starts one pixel in, so that the border from the style sheet stays visible at the top and
    // left.
    m_titlebar->setGeometry(1, 1, scaledPixels(362), scaledPixels(20));
    m_titlebar->setMinimumHeight(scaledPixels(20));

    auto *layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    // The content leaves a margin of 10 at the sides and bottom and 30 at the top: 10 + 341 + 10 =
    // 361 and 30 + 361 + 10 = 401, before scaling.
    layoutWidget->setGeometry(scaledPixels(10), scaledPixels(30), scaledPixels(341), scaledPixels(361));
    auto *grid = new QGridLayout(layoutWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);

    // Plain text format keeps any markup in a translated string from being interpreted.
    const auto label = [layoutWidget](const char *name) {
        auto *l = new QLabel(layoutWidget);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    m_lbChannel = label("m_lbChannel");
    m_lbChannel->setMinimumWidth(scaledPixels(85));
    grid->addWidget(m_lbChannel, 0, 0, 1, 2);
    m_cmbChannel = new QComboBox(layoutWidget);
    m_cmbChannel->setObjectName(QStringLiteral("m_cmbChannel"));
    m_cmbChannel->setMinimumWidth(scaledPixels(100));
    grid->addWidget(m_cmbChannel, 0, 2, 1, 2);
    m_ckbEnable = new QCheckBox(layoutWidget);
    m_ckbEnable->setObjectName(QStringLiteral("m_ckbEnable"));
    QSizePolicy stretch = m_ckbEnable->sizePolicy();
    // The grid gives spare width to the column with a stretch factor, here the last one, instead
    // of spreading it over the others.
    stretch.setHorizontalStretch(2);
    m_ckbEnable->setSizePolicy(stretch);
    grid->addWidget(m_ckbEnable, 0, 4);

    m_ckbTimeSyn = new QCheckBox(layoutWidget);
    m_ckbTimeSyn->setObjectName(QStringLiteral("m_ckbTimeSyn"));
    grid->addWidget(m_ckbTimeSyn, 1, 2);

    m_lbLinkMode = label("m_lbLinkMode");
    grid->addWidget(m_lbLinkMode, 2, 0);
    m_cmbLinkMode = new QComboBox(layoutWidget);
    m_cmbLinkMode->setObjectName(QStringLiteral("m_cmbLinkMode"));
    m_cmbLinkMode->setFixedWidth(scaledPixels(140));
    grid->addWidget(m_cmbLinkMode, 2, 2, 1, 2);

    m_lbStayTime = label("m_lbStayTime");
    grid->addWidget(m_lbStayTime, 3, 0);
    m_sbTourTime = new QSpinBox(layoutWidget);
    m_sbTourTime->setObjectName(QStringLiteral("m_sbTourTime"));
    m_sbTourTime->setFixedWidth(scaledPixels(80));
    m_sbTourTime->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A new spin box holds 0, so setting this range raises its value to 10.
    m_sbTourTime->setRange(10, 600);
    grid->addWidget(m_sbTourTime, 3, 2);
    m_lbSecond = label("m_lbSecond");
    grid->addWidget(m_lbSecond, 3, 3);

    m_lbCfgList = label("m_lbCfgList");
    grid->addWidget(m_lbCfgList, 4, 0);
    auto *lineRow = new QHBoxLayout;
    lineRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    lineRow->setSpacing(6);
    auto *line = new QFrame(layoutWidget);
    line->setObjectName(QStringLiteral("line_2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    lineRow->addWidget(line);
    grid->addLayout(lineRow, 4, 1, 1, 4);

    m_channelList = new QTreeWidget(layoutWidget);
    m_channelList->setObjectName(QStringLiteral("m_channelList"));
    m_channelList->setColumnCount(3);
    m_channelList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_channelList->setDragDropMode(QAbstractItemView::DropOnly);
    m_channelList->setAcceptDrops(true);
    m_channelList->setIndentation(0);
    grid->addWidget(m_channelList, 5, 0, 1, 5);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    // The leading stretch pushes the buttons to the right; they stand in the order of the
    // toolButton calls.
    buttons->addStretch();
    const auto toolButton = [layoutWidget, buttons](const char *name) {
        auto *b = new QToolButton(layoutWidget);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(scaledPixels(60), scaledPixels(21));
        buttons->addWidget(b);
        return b;
    };
    m_btnDelete = toolButton("m_btnDelete");
    m_btnInsert = toolButton("m_btnInsert");
    m_btnUpdate = toolButton("m_btnUpdate");
    m_btnSave = toolButton("m_btnSave");
    m_btnClose = toolButton("m_btnClose");
    grid->addLayout(buttons, 6, 0, 1, 5);

    // Title bar: the button pictures of the application folder's skin root.
    m_titlebar->setSkinPath(CAppFolder::Path() + QStringLiteral("/skin"));
    m_titlebar->setTitleColor(dialogTitleColor());
    m_titlebar->hideMaxButton();
    m_titlebar->setTitle(QString());

    m_channelList->setHeaderLabels({ tr("No"), tr("ConfigureName"), tr("RemoteChannel") });
    m_channelList->setItemDelegate(new CTreeGridDelegate(m_channelList));
    // Drops are delivered to the viewport, not to the tree widget itself, so the filter has to sit
    // there.
    m_channelList->viewport()->installEventFilter(this);
    m_channelList->header()->setDefaultAlignment(Qt::AlignCenter);
    // Two columns get a width; the last section of a tree's header stretches over the rest by
    // default.
    m_channelList->setColumnWidth(0, scaledPixels(40));
    m_channelList->setColumnWidth(1, scaledPixels(140));

    m_cmbLinkMode->addItem(tr("Single"));
    m_cmbLinkMode->addItem(tr("Multiple"));
    // Adding the first entry has made index 0 current, but the signal is not connected yet, so the
    // slot is called directly.
    onLinkModeChanged(0);

    // These flags replace those of a dialog. The panel is a window of its own even with a parent,
    // which still owns it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The selector names the class, so the child widgets do not get this border.
    setStyleSheet(QStringLiteral("CDigiChannelCfgPanel{border:1px solid black;}"));
    setWindowTitle(tr("CDigiChannelCfgPanel"));
    m_lbChannel->setText(tr("Channel"));
    m_lbLinkMode->setText(tr("LinkMode"));
    m_lbStayTime->setText(tr("StayTime"));
    m_lbSecond->setText(tr("Second"));
    m_lbCfgList->setText(tr("ConfigureList"));
    m_ckbEnable->setText(tr("Enable"));
    m_ckbTimeSyn->setText(tr("TimeSyn"));
    m_btnDelete->setText(tr("Delete"));
    m_btnInsert->setText(tr("Insert"));
    m_btnUpdate->setText(tr("Update"));
    m_btnSave->setText(tr("save"));
    m_btnClose->setText(tr("Close"));
    // A hidden widget takes no room in the grid, so row 1 closes up.
    m_ckbTimeSyn->hide();

    connect(m_cmbChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CDigiChannelCfgPanel::onCurrentChannelChanged);
    connect(
        m_cmbLinkMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDigiChannelCfgPanel::onLinkModeChanged);
    connect(m_channelList, &QTreeWidget::itemClicked, this, &CDigiChannelCfgPanel::onTreeItemClicked);
    connect(m_channelList, &QTreeWidget::itemDoubleClicked, this, &CDigiChannelCfgPanel::onTreeItemDoubleClicked);
    // clicked is not emitted when code calls setChecked(), so filling in the check boxes from code
    // does not run these slots.
    connect(m_ckbEnable, &QCheckBox::clicked, this, &CDigiChannelCfgPanel::onEnableChanged);
    connect(m_ckbTimeSyn, &QCheckBox::clicked, this, &CDigiChannelCfgPanel::onTimeCheckChanged);
    // The slot has two overloads, so the one that takes the text has to be named.
    connect(m_sbTourTime, &QSpinBox::textChanged, this, qOverload<QString>(&CDigiChannelCfgPanel::onStayTimeChanged));
    connect(m_btnUpdate, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnUpdate);
    connect(m_btnSave, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnSave);
    connect(m_btnClose, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnCancel);
    connect(m_btnDelete, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnDelete);
    connect(m_btnInsert, &QToolButton::clicked, this, &CDigiChannelCfgPanel::onBtnInsert);
}

void CDigiChannelCfgPanel::setDecoderDevice(long device)
{
    // Only stores the number; nothing is read from the device here.
    m_device = device;
}

void CDigiChannelCfgPanel::setConfigEnabled(bool enabled)
{
    // The channel box, the Enable box and the buttons stay usable, so the user can still pick
    // another channel or change Enable.
    m_ckbTimeSyn->setEnabled(enabled);
    m_cmbLinkMode->setEnabled(enabled);
    m_sbTourTime->setEnabled(enabled);
    m_channelList->setEnabled(enabled);
}

QToolButton *CDigiChannelCfgPanel::button(const QString &objectName) const
{
    // The search covers all levels, which it must, as the buttons are children of the content
    // widget and not of the panel. It matches the object names set in the constructor, so renaming
    // one there breaks its callers; an unknown name gives null.
    return findChild<QToolButton *>(objectName);
}

void CDigiChannelCfgPanel::onUpdateConfig() { }
void CDigiChannelCfgPanel::onBtnUpdate() { }

void CDigiChannelCfgPanel::onBtnSave()
{
    onStayTimeChanged();
}

void CDigiChannelCfgPanel::onBtnDelete() { }
void CDigiChannelCfgPanel::onBtnInsert() { }

void CDigiChannelCfgPanel::onBtnCancel()
{
    // Hides the dialog with the result Rejected; the object itself stays unless it is set to
    // delete on close.
    reject();
}

void CDigiChannelCfgPanel::onEnableChanged(bool) { }
void CDigiChannelCfgPanel::onTimeCheckChanged(bool) { }
void CDigiChannelCfgPanel::onSingleCfgNumChanged(QString) { }
void CDigiChannelCfgPanel::onStayTimeChanged(QString) { }
void CDigiChannelCfgPanel::onStayTimeChanged() { }
void CDigiChannelCfgPanel::onCurrentChannelChanged(int) { }

void CDigiChannelCfgPanel::onDropEvent(QDropEvent *event)
{
    if (event)
        event->accept();
}

void CDigiChannelCfgPanel::onLinkModeChanged(int) { }
void CDigiChannelCfgPanel::onTreeItemClicked(QTreeWidgetItem *, int) { }
void CDigiChannelCfgPanel::onTreeItemDoubleClicked(QTreeWidgetItem *, int) { }

bool CDigiChannelCfgPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the delivery, so the tree's own drop handling, which could add rows,
    // does not run. Drag enter and move events still go to the tree, which decides there whether a
    // drop is possible. The list must exist before the filter is installed, as its pointer is used
    // here unchecked.
    if (watched == m_channelList->viewport() && event->type() == QEvent::Drop) {
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
