/*
 * Builds the tabbed dialog once in its constructor and afterwards only relays the device and
 * channel. Tabs, pages and button are created with Qt parents, which own them, so the destructor
 * frees nothing by hand. The grid lays out just the tab widget; the close button is placed by
 * coordinates in the band above it.
 */
#include "CLprConfigDialog.h"

#include "CLPRAutoConrolGateWidget.h"
#include "CLPRBlackWhiteListImportOrExportWidget.h"
#include "CLPREntryExitSetWidget.h"
#include "CLPRLedShowConfigWidget.h"
#include "CLprBlackWhiteListConfigWidget.h"
#include "core/CMainIni.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QIcon>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

CLprConfigDialog::CLprConfigDialog(QWidget *parent)
    : CBoxDialog(parent)
{
    resize(scaledPixels(919), scaledPixels(568));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    // The top margin keeps the painted title band free (50 at the default band of 35).
    grid->setContentsMargins(10, std::max(50, CMainIni::getBoxDialogTitleHeight() + 15), 10, 10);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidgetLPRConfig"));
    grid->addWidget(m_tabs, 0, 0);
    // The maximum size holds, as the frame is painted for it: the pages' own
    // minimums do not push the dialog past it.
    grid->setSizeConstraint(QLayout::SetNoConstraint);

    setWindowTitle(tr("Plate Config"));
    setObjectName(QStringLiteral("BoxDialog_CLprConfigDialog"));
    // Shrinks the 919 x 568 asked for above to 750 x 520, before scaling. Later resizes are
    // clamped too: a requested height of 540 gives 520.
    setMaximumSize(scaledPixels(750), scaledPixels(520));

    m_entryExit = new CLPREntryExitSetWidget(this);
    m_led = new CLPRLedShowConfigWidget(this);
    m_listMode = new CLprBlackWhiteListConfigWidget(this);
    m_importExport = new CLPRBlackWhiteListImportOrExportWidget(this);
    m_gate = new CLPRAutoConrolGateWidget(this);
    // The order of these calls, not of creation, fixes the tab indexes: gate is 1, LED 2. Callers
    // select tabs by number, so reordering changes which page they open.
    m_tabs->addTab(m_entryExit, tr("Entry Exit Set"));
    m_tabs->addTab(m_gate, tr("Auto Control Gate"));
    m_tabs->addTab(m_led, tr("Led Config"));
    m_tabs->addTab(m_listMode, tr("Black and White List Mode"));
    m_tabs->addTab(m_importExport, tr("Import and Export"));
    m_tabs->setCurrentIndex(0);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("SysClose"));
    m_close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_close->setFixedSize(scaledPixels(25), scaledPixels(25));
    m_close->setToolTip(tr("Close"));
    // Ends flush with the right edge at the maximum width, 725 + 25 = 750, so change these numbers
    // together.
    m_close->move(scaledPixels(725), 0);
    m_close->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    m_close->setIconSize(QSize(scaledPixels(16), scaledPixels(16)));
    connect(m_close, &QToolButton::clicked, this, &QDialog::close);
}

CLprConfigDialog::~CLprConfigDialog() = default;

void CLprConfigDialog::setDeviceChannel(long device, int channel)
{
    m_entryExit->setDeviceChannel(device, channel);
    m_gate->setDeviceChannel(device, channel);
    m_led->setDeviceChannel(device, channel);
    m_listMode->setDeviceChannel(device, channel);
    m_importExport->setDeviceChannel(device, channel);
}
