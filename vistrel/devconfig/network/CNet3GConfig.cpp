/*
 * Builds the form for the device's cellular dial-up settings and moves them between the widgets
 * and the raw record behind m_record. The constructor registers that buffer; an update meant for
 * this page fills the widgets from it, and a save writes them back before the base class carries
 * on. In between, ticking the switch unlocks the fields, and picking a type overwrites the access
 * point and dial number. The widgets are filled from m_record, not from the record argument, so an
 * update relies on the buffer registered at construction.
 */
#include "CNet3GConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"
#include "ui/CMyIpAddrEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <iterator>

using namespace NetConfigFields;

namespace {

// The network types by their stored number (1-based); "4G" is the sixth.
const char *const kTypes[] = { "TD-SCDMA", "WCDMA", "CDMA1X", "GPRS", "EVDO", "4G" };
// Positions 0 to 4 of kTypes have a row in kDefaults and are listed whatever the device's
// abilities; position 5 has no row and is listed on condition, so it must stay behind them.
constexpr int kTypes3G = 5;

// The access point and dial number each list position brings.
const struct
{
    const char *accessPoint;
    const char *dialNumber;
} kDefaults[kTypes3G] = {
    { "cmnet", "*99***1#" },
    { "3gnet", "*99#" },
    { "ChinaNet", "#777" },
    { "ChinaNet", "#777" },
    { "ChinaNet", "#777" },
};

// The parent owns the edit and deletes it; the caller still has to place it in the grid.
QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(edit, 170, 22);
    return edit;
}

} // namespace

CNet3GConfig::CNet3GConfig(QWidget *parent)
    : CNetPageBase(parent, "CNet3GConfig")
{
    setWindowTitle(QStringLiteral("CNet3GConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnableWireless"));
    setScaledFixedSize(m_enable, 80, 22);
    grid->addWidget(m_enable, 0, 0);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("comboBoxWirelessType"));
    setScaledFixedSize(m_type, 170, 22);
    m_accessPoint = lineEdit(this, "lineEditWirelessAP");
    m_dialNumber = lineEdit(this, "lineEditWirelessDialNum");
    m_user = lineEdit(this, "lineEditUserName");
    m_password = lineEdit(this, "lineEditPassWord");
    m_password->setEchoMode(QLineEdit::Password);
    // QT_TR_NOOP only marks the literals for the translation tool; tr() in the loop looks them up
    // at run time. The order here is the grid order: the first entry lands on row 1, below the
    // switch, the fifth on row 5. A sixth would collide with the dashes on row 6.
    const struct
    {
        const char *text;
        const char *name;
        QWidget *field;
    } rows[] = {
        { QT_TR_NOOP("Type"), "labelWirelessType", m_type },
        { QT_TR_NOOP("AP"), "labelWirelessAP", m_accessPoint },
        { QT_TR_NOOP("Dial Num"), "labelWirelessDialNum", m_dialNumber },
        { QT_TR_NOOP("User Name"), "labelUserName", m_user },
        { QT_TR_NOOP("Password"), "labelPassWord", m_password },
    };
    int row = 1;
    for (const auto &r : rows) {
        auto *label = new QLabel(tr(r.text), this);
        label->setObjectName(QLatin1String(r.name));
        grid->addWidget(label, row, 0);
        grid->addWidget(r.field, row, 1);
        ++row;
    }
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 4, 2);
    auto *dashes = new QLabel(QString(51, QLatin1Char('-')), this);
    dashes->setObjectName(QStringLiteral("label_8"));
    grid->addWidget(dashes, 6, 0, 1, 2);
    auto *addressLabel = new QLabel(tr("IP"), this);
    addressLabel->setObjectName(QStringLiteral("labelIPAddress"));
    m_address = new CMyIpAddrEdit(this);
    m_address->setObjectName(QStringLiteral("lineEditIPAddress"));
    setScaledFixedSize(m_address, 170, 22);
    grid->addWidget(addressLabel, 7, 0);
    grid->addWidget(m_address, 7, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 1);
    scalePageGrid(grid);

    // Takes the address of m_record, not its value, so that the base can point it at the buffer
    // that updates and saves work on.
    setConfigBuffer(kConfigId, &m_record, kLength);
    // This list stands until the first update replaces it. It is filled before the connect below,
    // so adding its items does not set an access point or dial number.
    m_type->addItem(tr("AUTO"));
    for (int i = 0; i < kTypes3G; ++i)
        m_type->addItem(QLatin1String(kTypes[i]));
    // The address is the device's report: shown, never edited.
    m_address->setIpEnabled(false);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNet3GConfig::onstateChanged);
    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, &CNet3GConfig::onCurrentIndexChanged);
}

// The switch itself is left out, so that it can be ticked again; the address stays locked
// whichever way the switch goes.
void CNet3GConfig::setFieldsEnabled(bool enabled)
{
    m_type->setEnabled(enabled);
    m_accessPoint->setEnabled(enabled);
    m_dialNumber->setEnabled(enabled);
    m_user->setEnabled(enabled);
    m_password->setEnabled(enabled);
    m_address->setIpEnabled(false);
}

void CNet3GConfig::onstateChanged(int state)
{
    if (state == Qt::Checked)
        setFieldsEnabled(true);
    else if (state == Qt::Unchecked)
        setFieldsEnabled(false);
}

// List position and kDefaults row are the same number: picking position 1 (WCDMA) brings "3gnet"
// and "*99#". Position -1 (nothing selected) and position 5 ("4G") have no row, so the texts stay
// as they are.
void CNet3GConfig::onCurrentIndexChanged(int nIndex)
{
    if (nIndex < 0 || nIndex >= kTypes3G)
        return;
    m_accessPoint->setText(QLatin1String(kDefaults[nIndex].accessPoint));
    m_dialNumber->setText(QLatin1String(kDefaults[nIndex].dialNumber));
}

void CNet3GConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update3GConfig";
    setChildWidgetsEnabled(ok != 0);
    m_enable->setChecked(readFlag(m_record, kEnable));
    // Needed besides the stateChanged connection, since setChecked emits nothing when the box
    // already has that state: a stored 0 on an unticked box would otherwise leave the fields as
    // setChildWidgetsEnabled set them.
    setFieldsEnabled(m_enable->isChecked());
    {
        // The stored texts are shown, not the type's defaults.
        const QSignalBlocker blocker(m_type);
        m_type->clear();
        const bool with4G = g_deviceAbility && g_deviceAbility->has(k4GAbility);
        // Each item carries its stored number, position plus one, as its data. With the ability
        // the items are numbered 1 to 6 and a stored 6 is "4G"; without it they end at 5.
        const int types = with4G ? int(std::size(kTypes)) : kTypes3G;
        for (int i = 0; i < types; ++i)
            m_type->addItem(QLatin1String(kTypes[i]), i + 1);
        setComboValue(m_type, readI32(m_record, kType));
    }
    // The four texts lie back to back in 64-byte fields at 8, 72, 136 and 200, the last one ending
    // where the address begins, at 264.
    m_accessPoint->setText(readText(m_record, kAccessPoint, kTextWidth));
    m_dialNumber->setText(readText(m_record, kDialNumber, kTextWidth));
    m_user->setText(readText(m_record, kUser, kTextWidth));
    m_password->setText(readText(m_record, kPassword, kTextWidth));
    loadIpv4(m_address, m_record, kAddress);
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNet3GConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // Everything is written even with the switch off, so the account and dial settings survive a
    // period of being disabled.
    writeFlag(m_record, kEnable, m_enable->isChecked());
    // A stored type the list cannot show goes back as read.
    writeI32(m_record, kType, comboValue(m_type));
    writeTextTerminated(m_record, kAccessPoint, kTextWidth, m_accessPoint->text());
    writeTextTerminated(m_record, kDialNumber, kTextWidth, m_dialNumber->text());
    writeTextTerminated(m_record, kUser, kTextWidth, m_user->text());
    writeTextTerminated(m_record, kPassword, kTextWidth, m_password->text());
    // The address is never edited: its bytes go back as read.
    CNetPageBase::onSaveConfig();
}
