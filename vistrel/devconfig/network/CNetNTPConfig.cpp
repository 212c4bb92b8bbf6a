/*
 * Shows the device's time server settings and writes them back into the same record. The
 * constructor builds the widgets, onUpdateConfig fills them from m_record, and onSaveConfig stores
 * them there before the base class carries on. Two pieces of state steer the page in between: the
 * enable box decides whether the fields can be edited, and the radio choice decides whether the
 * address and port rows show. The radio choice has no field of its own; it travels as an index in
 * the hidden zone combo.
 */
#include "CNetNTPConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>

using namespace NetConfigFields;

namespace {

// Eastern zones from +00:00 up, then western ones from -01:00 down; the
// stored value is the index.
const char *const kZones[] = { "GMT+00:00", "GMT+01:00", "GMT+02:00", "GMT+03:00", "GMT+03:30", "GMT+04:00",
    "GMT+04:30", "GMT+05:00", "GMT+05:30", "GMT+05:45", "GMT+06:00", "GMT+06:30", "GMT+07:00", "GMT+08:00", "GMT+09:00",
    "GMT+09:30", "GMT+10:00", "GMT+11:00", "GMT+12:00", "GMT+13:00", "GMT-01:00", "GMT-02:00", "GMT-03:00", "GMT-03:30",
    "GMT-04:00", "GMT-05:00", "GMT-06:00", "GMT-07:00", "GMT-08:00", "GMT-09:00", "GMT-10:00", "GMT-11:00",
    "GMT-12:00" };
// The record stores positions in this table, so inserting or moving an entry changes what the
// stored numbers after it mean. Positions 13 and 14, which the radio buttons use, are GMT+08:00
// and GMT+09:00.
static_assert(sizeof kZones / sizeof kZones[0] == 33, "33 time zones");

} // namespace

CNetNTPConfig::CNetNTPConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetNTPConfig")
{
    setWindowTitle(QStringLiteral("CNetNTPConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnableNtp"));
    setScaledFixedSize(m_enable, 120, 22);
    grid->addWidget(m_enable, 0, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);

    m_custom = new QRadioButton(tr("Custom"), this);
    m_custom->setObjectName(QStringLiteral("radioButtonCustom"));
    setScaledFixedSize(m_custom, 120, 22);
    m_auto = new QRadioButton(tr("Auto Select Server"), this);
    m_auto->setObjectName(QStringLiteral("radioButtonAuto"));
    setScaledFixedSize(m_auto, 170, 22);
    grid->addWidget(m_custom, 1, 0);
    grid->addWidget(m_auto, 1, 1);

    // Puts a label and its field side by side on one grid row. The out-parameter may be null; the
    // address and port rows pass one because setServerRowsShown must hide their labels along with
    // the editors.
    auto row = [&](int at, const QString &text, const char *labelName, QLabel **label, QWidget *field) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(labelName));
        grid->addWidget(l, at, 0);
        grid->addWidget(field, at, 1);
        if (label)
            *label = l;
        return l;
    };
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("lineEditHostIP"));
    setScaledFixedSize(m_address, 170, 22);
    row(2, tr("Address"), "labelHostIP", &m_addressLabel, m_address);

    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("lineEditHostPort"));
    m_port->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_port, 170, 22);
    row(3, tr("Port"), "labelHostPort", &m_portLabel, m_port);

    m_zone = new QComboBox(this);
    m_zone->setObjectName(QStringLiteral("comboBoxTimeZone"));
    setScaledFixedSize(m_zone, 170, 22);
    QLabel *zoneLabel = row(4, tr("Time Zone"), "labelTimeZone", nullptr, m_zone);

    m_interval = new QLineEdit(this);
    m_interval->setObjectName(QStringLiteral("lineEditUpdateInterval"));
    m_interval->setContextMenuPolicy(Qt::NoContextMenu);
    setScaledFixedSize(m_interval, 170, 22);
    row(5, tr("Update Interval"), "labelUpdateInterval", nullptr, m_interval);
    auto *minutes = new QLabel(tr("Min"), this);
    minutes->setObjectName(QStringLiteral("labelMinter"));
    grid->addWidget(minutes, 5, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 1);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    m_zone->clear();
    // Items go in table order, so the combo's index equals the stored zone number.
    for (const char *zone : kZones)
        m_zone->addItem(QLatin1String(zone));
    // Though hidden, the combo still carries the zone number from a load or a radio click to the
    // save, so it cannot be dropped.
    m_zone->hide();
    zoneLabel->hide();
    m_port->setValidator(new QIntValidator(1, 65535, this));
    m_interval->setValidator(new QIntValidator(0, 65536, this));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetNTPConfig::onstateChanged);
    m_serverChoice = new QButtonGroup(this);
    m_serverChoice->setExclusive(true);
    // These ids reach on_radioButton_clicked: 0 for m_custom, 1 for m_auto.
    m_serverChoice->addButton(m_custom, 0);
    m_serverChoice->addButton(m_auto, 1);
    // idClicked follows a user's click, not setChecked, so selecting a radio button in
    // onUpdateConfig does not replace the zone just loaded.
    connect(m_serverChoice, &QButtonGroup::idClicked, this, &CNetNTPConfig::on_radioButton_clicked);
}

void CNetNTPConfig::setServerRowsShown(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *> { m_addressLabel, m_address, m_portLabel, m_port })
        w->setVisible(shown);
}

void CNetNTPConfig::setFieldsEnabled(bool enabled)
{
    // The enable box is left out on purpose of this list: with it disabled as well, the service
    // could not be switched on again from the page.
    for (QWidget *w : std::initializer_list<QWidget *> { m_address, m_port, m_zone, m_interval, m_custom, m_auto })
        w->setEnabled(enabled);
}

void CNetNTPConfig::onstateChanged(int state)
{
    if (state == Qt::Unchecked)
        setFieldsEnabled(false);
    else if (state == Qt::Checked)
        setFieldsEnabled(true);
}

void CNetNTPConfig::on_radioButton_clicked(int id)
{
    const bool custom = id == 0;
    setServerRowsShown(custom);
    // Picks index 13 for id 0 and 14 otherwise; onSaveConfig then stores that index as the zone.
    m_zone->setCurrentIndex(custom ? kCustomZone : kAutoZone);
}

void CNetNTPConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "updateNTPConfig";
    setChildWidgetsEnabled(ok != 0);
    const bool on = readFlag(m_record, kEnable);
    // Must come after setChildWidgetsEnabled, which would otherwise leave the fields editable with
    // the service off. The setChecked further down cannot replace it, as it emits no signal when
    // the box already has that state.
    setFieldsEnabled(on);
    const int zone = readI32(m_record, kZone);
    // A zone other than 13 or 14, say 5, takes neither branch: the radio buttons and the server
    // rows stay as they were.
    if (zone == kCustomZone) {
        m_custom->setChecked(true);
        setServerRowsShown(true);
    } else if (zone == kAutoZone) {
        m_auto->setChecked(true);
        setServerRowsShown(false);
    }
    m_enable->setChecked(on);
    m_address->setText(readText(m_record, kServer, kServerWidth));
    m_port->setText(numberText(readI32(m_record, kPort)));
    setComboValue(m_zone, zone);
    m_interval->setText(numberText(readI32(m_record, kInterval)));
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetNTPConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // A server name left as it showed keeps the device's bytes.
    if (m_address->text() != readText(m_record, kServer, kServerWidth))
        writeTextTerminated(m_record, kServer, kServerWidth, m_address->text());
    writeFlag(m_record, kEnable, m_enable->isChecked());
    // This one field also saves the radio choice. It is written even while the service is off,
    // like the port and the interval below.
    writeI32(m_record, kZone, comboValue(m_zone));
    writeI32(m_record, kPort, textToInt(m_port->text()));
    writeI32(m_record, kInterval, textToInt(m_interval->text()));
    CNetPageBase::onSaveConfig();
}
