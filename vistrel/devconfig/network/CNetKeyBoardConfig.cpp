/*
 * Shows and saves the network keyboard settings, with two combo boxes whose entries the device
 * itself supplies in the record. A load rebuilds both lists through fillList() and then lets
 * onStateChanged() enable or disable the four fields to match the switch. A save writes the switch
 * and the numbers, then the selected names through writeName(), and leaves the lists and their
 * counts in the record alone. The base's save comes last and is skipped when the transfer protocol
 * name is too long.
 */
#include "CNetKeyBoardConfig.h"

#include "NetConfigFields.h"
#include "core/VistrelLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <algorithm>
#include <cstring>

using namespace NetConfigFields;

namespace {

// A selected name: with one NUL when shorter than its field (the bytes behind
// it kept), the whole field when as long.
void writeName(char *record, int offset, int width, const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    const int length = cutLength(bytes, width, TextCodec::Utf8);
    std::memcpy(record + offset, bytes.constData(), size_t(length));
    // A name of the full width gets no NUL, because that byte belongs to the next field: for the
    // protocol, 12 + 32 = 44 is the first byte of the address number.
    if (length < width)
        record[offset + length] = 0;
}

} // namespace

CNetKeyBoardConfig::CNetKeyBoardConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetKeyBoardConfig")
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBox"));
    setScaledFixedSize(m_enable, 100, 22);
    grid->addWidget(m_enable, 0, 1);

    m_transfer = new QComboBox(this);
    m_transfer->setObjectName(QStringLiteral("comboBoxTransferPro"));
    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("lineEditHostPort"));
    m_protocol = new QComboBox(this);
    m_protocol->setObjectName(QStringLiteral("comboBoxProtocol"));
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("lineEditAddress"));
    // The table holds untranslated literals. QT_TR_NOOP marks them for the translation tools, and
    // tr() in the loop below looks them up.
    const struct
    {
        const char *text;
        const char *name;
        QWidget *field;
    } rows[] = {
        { QT_TR_NOOP("TransferPro"), "labelTransferPro", m_transfer },
        { QT_TR_NOOP("Port"), "labelHostPort", m_port },
        { QT_TR_NOOP("Protocol"), "labelProtocol", m_protocol },
        { QT_TR_NOOP("Address"), "labelAddress", m_address },
    };
    // Row 0 holds the check box, so the four fields take rows 1 to 4 and the expanding spacer goes
    // below them in row 5.
    int row = 1;
    for (const auto &r : rows) {
        auto *label = new QLabel(tr(r.text), this);
        label->setObjectName(QLatin1String(r.name));
        setScaledFixedSize(r.field, 150, 22);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.field, row, 1);
        ++row;
    }
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 1);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetKeyBoardConfig::onStateChanged);
}

// The check box is not among the widgets switched here, so the operator can always turn the
// settings on again.
void CNetKeyBoardConfig::onStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    m_transfer->setEnabled(on);
    m_port->setEnabled(on);
    m_protocol->setEnabled(on);
    m_address->setEnabled(on);
}

// Fills a combo box from a count and a table of 32-byte name slots, then selects the stored name.
// The transfer names run from 52 to 52 + 32 * 32 = 1076, where the protocol count starts; the
// protocol names end at 1080 + 1024 = 2104, the end of the record. The clamp on the count
// therefore also keeps the reads inside the record, and a negative count gives an empty list.
void CNetKeyBoardConfig::fillList(
    QComboBox *combo, int countOffset, int namesOffset, int selectedOffset, int selectedWidth)
{
    // Without this a second load would append its names to those of the first.
    combo->clear();
    // The record has room for 32 names; a larger count reads as 32.
    const int count = std::clamp(readI32(m_record, countOffset), 0, kNames);
    for (int i = 0; i < count; ++i)
        combo->addItem(readText(m_record, namesOffset + i * kNameWidth, kNameWidth));
    // Exact and case-sensitive; no match leaves no item current.
    combo->setCurrentIndex(
        combo->findText(readText(m_record, selectedOffset, selectedWidth), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CNetKeyBoardConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update NetKeyBoardConfig";
    // Has to run before onStateChanged() below, which has the last word on the four fields: with
    // the switch off they end up disabled even after a good load.
    setChildWidgetsEnabled(ok != 0);
    m_enable->setChecked(readFlag(m_record, kEnable));
    m_port->setText(numberText(readI32(m_record, kPort)));
    // The address is a plain number here, not an IP address.
    m_address->setText(numberText(readI32(m_record, kAddress)));
    fillList(m_transfer, kTransferCount, kTransferNames, kTransfer, kTransferWidth);
    fillList(m_protocol, kProtocolCount, kProtocolNames, kProtocol, kProtocolWidth);
    // The fields follow the switch after every load, also when its state did
    // not change.
    onStateChanged(m_enable->checkState());
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetKeyBoardConfig::onSaveConfig()
{
    if (!canSave())
        return;
    // The switch has a single byte, since the transfer protocol name already starts at offset 1.
    writeFlag(m_record, kEnable, m_enable->isChecked());
    writeI32(m_record, kPort, textToInt(m_port->text()));
    writeI32(m_record, kAddress, textToInt(m_address->text()));
    // A list without a current item keeps the stored name.
    if (m_transfer->currentIndex() >= 0) {
        const QString name = m_transfer->currentText();
        // The limit counts UTF-8 bytes, not characters: six ASCII letters fit, but three
        // characters of three bytes each make 9 and are refused. The device can offer such a name,
        // because a list slot has 32 bytes and this field only 7.
        if (name.toUtf8().size() > kTransferWidth - 1) {
            refuse(tr("The transfer protocol name is longer than 6 bytes"));
            return;
        }
        writeName(m_record, kTransfer, kTransferWidth, name);
    }
    // No length check is needed here: the list slots and this field are both 32 bytes wide.
    if (m_protocol->currentIndex() >= 0)
        writeName(m_record, kProtocol, kProtocolWidth, m_protocol->currentText());
    CNetPageBase::onSaveConfig();
}
