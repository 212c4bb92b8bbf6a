/*
 * Shows a small choice dialog and, on the automatic path, adds the rows of the searched-devices
 * model as devices. The constructor builds and scales the form and connects the buttons and the
 * countdown. onNext stores the address setting, hides the dialog and runs the waiting window,
 * whose time-out signal calls onAddAllNearbyDevice; that method reads the setting back from the
 * user's config.ini. sig_action tells the receiver which page to open.
 */
#include "CWizardDlg.h"

#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/UserFolder.h"
#include "platform/CIniFile.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/CWaitingWidget.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QToolButton>

#include <cstring>

namespace {

// The function id of the device manager page.
const int kDeviceManagerFunction = 6;
// The searched-devices model.
const int kSearchedModel = 5;
// The column of a searched row that holds the group it goes to.
const int kGroupColumn = 4;

// onNext writes true under this key and onAddAllNearbyDevice reads it back, taking false when the
// key is missing or no user is logged in.
const QString kAutoModifyIpKey = QStringLiteral("System/automodifyip");

} // namespace

CWizardDlg::CWizardDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setupForm();
    setObjectName(QStringLiteral("WizardDlg"));
    applyScaledSizes();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // No parent is given here, so the destructor deletes this window itself.
    m_waiting = new CWaitingWidget(
        CMainIni::getWizardWaitTime(), tr("Please wait for the program to automatically add nearby devices"), nullptr);

    connect(m_waiting, &CWaitingWidget::sig_timeout, this, &CWizardDlg::onAddAllNearbyDevice);
    // Cancel also ends the dialog as accepted, so the result code does not tell it apart; the
    // difference is that no sig_action follows.
    connect(m_toolButtonCancel, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_toolButtonNext, &QToolButton::clicked, this, &CWizardDlg::onNext);
    connect(m_checkBoxDontShow, &QCheckBox::stateChanged, this, &CWizardDlg::onNextDontShowStateChanged);

    // Centres the dialog, adding the screen's own origin for a second monitor. On a 1920 x 1080
    // screen a 500 x 300 dialog lands 710 right of and 390 below the screen's corner.
    if (const QScreen *s = screen()) {
        const QRect area = s->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

CWizardDlg::~CWizardDlg()
{
    delete m_waiting;
}

void CWizardDlg::setupForm()
{
    setWindowTitle(tr("Wizard"));
    resize(500, 300);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_outer = new QGridLayout(this);
    m_outer->setObjectName(QStringLiteral("gridLayout_2"));

    m_labelTip = new QLabel(tr("Select a way to add some devices."), this);
    m_labelTip->setObjectName(QStringLiteral("labelTip"));
    m_labelTip->setAlignment(Qt::AlignCenter);
    m_outer->addWidget(m_labelTip, 0, 0);

    m_choices = new QGridLayout;
    m_choices->setObjectName(QStringLiteral("gridLayout"));
    m_radioButtonAutoAdd = new QRadioButton(tr("Add devices automatically"), this);
    m_radioButtonAutoAdd->setObjectName(QStringLiteral("radioButtonAutoAdd"));
    // Radio buttons with the same parent exclude each other, so with this one checked at the
    // start, one of the two is chosen whenever onNext runs.
    m_radioButtonAutoAdd->setChecked(true);
    m_choices->addWidget(m_radioButtonAutoAdd, 0, 0);
    m_radioButtonManualAdd = new QRadioButton(tr("Add devices manually"), this);
    m_radioButtonManualAdd->setObjectName(QStringLiteral("radioButtonManualAdd"));
    m_choices->addWidget(m_radioButtonManualAdd, 1, 0);
    m_choices->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    m_checkBoxDontShow = new QCheckBox(tr("Do not show next time"), this);
    m_checkBoxDontShow->setObjectName(QStringLiteral("checkBoxDontShow"));
    m_choices->addWidget(m_checkBoxDontShow, 3, 0);
    m_outer->addLayout(m_choices, 1, 0);

    m_buttons = new QHBoxLayout;
    m_buttons->setObjectName(QStringLiteral("horizontalLayout"));
    m_buttons->setSpacing(15);
    m_buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_toolButtonNext = new QToolButton(this);
    m_toolButtonNext->setObjectName(QStringLiteral("toolButtonNext"));
    m_toolButtonNext->setText(tr("Ok"));
    m_toolButtonNext->setMinimumSize(80, 35);
    m_buttons->addWidget(m_toolButtonNext);
    m_toolButtonCancel = new QToolButton(this);
    m_toolButtonCancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_toolButtonCancel->setText(tr("Cancel"));
    m_toolButtonCancel->setMinimumSize(80, 35);
    m_buttons->addWidget(m_toolButtonCancel);
    m_buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_outer->addLayout(m_buttons, 2, 0);
}

// Replaces the plain pixel sizes from setupForm, so it has to run after it; the scaled 75 x 25
// button size also overrides the 80 x 35 minimum set there.
void CWizardDlg::applyScaledSizes()
{
    setFixedSize(scaledPixels(500), scaledPixels(300));
    const int margin = scaledPixels(40);
    m_outer->setContentsMargins(margin, margin, margin, margin);
    m_outer->setVerticalSpacing(scaledPixels(30));
    m_choices->setContentsMargins(0, scaledPixels(20), 0, scaledPixels(30));
    m_choices->setVerticalSpacing(scaledPixels(15));
    m_choices->setHorizontalSpacing(scaledPixels(15));
    for (QToolButton *button : { m_toolButtonNext, m_toolButtonCancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        // Both buttons now share one name and can no longer be found as toolButtonNext and
        // toolButtonCancel; the accessors still tell them apart.
        button->setObjectName(QStringLiteral("CommonToolButton"));
    }
    for (QWidget *choice :
        std::initializer_list<QWidget *> { m_radioButtonAutoAdd, m_radioButtonManualAdd, m_checkBoxDontShow })
        choice->setFixedHeight(scaledPixels(30));
}

void CWizardDlg::setDontShowVisible(bool visible)
{
    m_checkBoxDontShow->setVisible(visible);
}

// The record is zeroed first, so a call that fills in nothing gives an empty name and an empty
// path. qstrnlen stops at the field size, so a name that fills the whole field without a closing
// zero is not read past its end.
QString CWizardDlg::userSettingsPath()
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    const QString name = QString::fromUtf8(user.Name, int(qstrnlen(user.Name, sizeof user.Name)));
    if (name.isEmpty())
        return QString();
    return userFolderPath(name) + QStringLiteral("/config.ini");
}

// A No closes the dialog without touching the setting, yet still reaches the sig_action at the
// end, as the manual choice does. After a Yes the signal goes out only once the waiting window's
// exec() has returned.
void CWizardDlg::onNext()
{
    if (m_radioButtonAutoAdd->isChecked()) {
        const int answer = CMessageBox::warning(QApplication::activeWindow(), tr("Prompt"),
            tr("This operation may modify the device's IP address,whether to continue?"), tr("Yes"), tr("No"));
        if (answer != 0) {
            accept();
        } else {
            // A settings file that cannot be written still leaves automatic
            // IP change on for this run.
            const QString settings = userSettingsPath();
            if (!settings.isEmpty())
                CIniFile(settings).SetBool(kAutoModifyIpKey, true);
            CGlobalLogic::Instance()->enableAutoModDeviceIP(true);
            hide();
            m_waiting->startCountdown();
            m_waiting->exec();
        }
    } else if (m_radioButtonManualAdd->isChecked()) {
        hide();
    }
    Q_EMIT sig_action(kDeviceManagerFunction);
}

void CWizardDlg::onAddAllNearbyDevice()
{
    CModelManager *models = CModelManager::Peek();
    QStandardItemModel *searched = models ? models->model(kSearchedModel) : nullptr;
    if (!searched)
        return;
    const QString settings = userSettingsPath();
    const bool autoModifyIp = !settings.isEmpty() && CIniFile(settings).Bool(kAutoModifyIpKey, false);
    CGlobalLogic *facade = CGlobalLogic::Instance();

    // The count is taken once, while added rows leave the model. With three rows all added, row 0
    // is handled three times; then item() gives null for rows 0, 1 and 2 and the loop ends.
    const int count = searched->rowCount();
    for (int row = 0; row < count; ++row) {
        if (const QStandardItem *item = searched->item(row, 0)) {
            const QString address = item->data(CModelManager::RoleAddress).toString();
            const int port = item->data(CModelManager::RolePort).toInt();
            const QString serial = item->data(CModelManager::RoleCloudId).toString();
            const int vendor = item->data(CModelManager::RoleVendor).toInt();
            const QString user = item->data(CModelManager::RoleUser).toString();
            const QString password = item->data(CModelManager::RolePassword).toString();
            const QString mac = item->data(CModelManager::RoleMac).toString();
            const QStandardItem *groupItem = searched->item(row, kGroupColumn);
            const int group = groupItem ? groupItem->data(CModelManager::RoleGroupId).toInt() : 0;
            // The flag is 0 when automatic IP change is on and 1 when it is off. A result above 0
            // counts as added.
            const int result = facade->addDevice(group, -1, address, port, serial + QLatin1Char('_') + mac, user,
                password, address, vendor, autoModifyIp ? 0 : 1, 0, 1);
            // The next row moves up into this one.
            if (result > 0 && searched->removeRow(row))
                --row;
        }
        // Search answers and device events queued meanwhile are handled
        // between two devices.
        QCoreApplication::processEvents();
    }
}

// Saved at once, without waiting for Ok: unticking the box turns the wizard on again, and Cancel
// does not undo a tick.
void CWizardDlg::onNextDontShowStateChanged(int state)
{
    CMainIni::setShowWizard(state != Qt::Checked);
}
