/*
 * Builds the form for the static IPv6 settings and moves an address, a prefix length and a gateway
 * between its edits and the device's record. The constructor registers m_record with the base
 * page. A load fills the edits from that record and then calls the base. A save runs through the
 * record too: the edits are written into it, the texts are read back and checked, and a failed
 * check ends in refuse() before the base's save is reached.
 */
#include "CNetIpv6Config.h"

#include "NetConfigFields.h"
#include "core/CGlobalLogic.h"
#include "core/VistrelLog.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <cstring>

using namespace NetConfigFields;

// Widgets and layouts hang on the page as Qt children, so nothing here is deleted by hand. The
// outer grid holds the form in cell 0,0 with expanding spacers to its right and below, which keep
// the form in the top left corner.
CNetIpv6Config::CNetIpv6Config(QWidget *parent)
    : CNetPageBase(parent, "CNetIpv6Config")
{
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(grid, 0, 0);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char *name, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        setScaledFixedSize(e, width, 22);
        return e;
    };

    grid->addWidget(label(tr("LinkAddress"), "labelLinkAddress"), 0, 0);
    m_linkAddress = label(QString(), "labelLinkAddress_2");
    // With plain text set, QLabel does not guess from the content whether to render it as rich
    // text.
    m_linkAddress->setTextFormat(Qt::PlainText);
    grid->addWidget(m_linkAddress, 0, 1);

    m_address = edit("lineEditIpv6Address", 310);
    auto *delimiter = label(QStringLiteral("/"), "labelDelimiter");
    setScaledFixedSize(delimiter, 10, 22);
    m_prefix = edit("lineEditEffctive", 30);
    grid->addWidget(label(tr("IPv6 Address"), "labelIpv6Address"), 1, 0);
    grid->addWidget(m_address, 1, 1);
    grid->addWidget(delimiter, 1, 2);
    grid->addWidget(m_prefix, 1, 3);

    auto *gatewayLabel = label(tr("DefaultGateWay"), "labelDefaultGateWay");
    // At least its width: a larger font must not cut the text.
    gatewayLabel->setMinimumWidth(scaledPixels(100));
    setScaledFixedHeight(gatewayLabel, 22);
    m_gateway = edit("lineEditDefaultGateWay", 310);
    grid->addWidget(gatewayLabel, 2, 0);
    grid->addWidget(m_gateway, 2, 1);

    // The device's DNS servers are not edited here.
    auto *dnsTip = label(tr("DNS Tip"), "label_4");
    auto *primaryLabel = label(tr("PrimaryDNS"), "labelPrimaryDNS");
    auto *secondaryLabel = label(tr("SecondaryDNS"), "labelSecondaryDNS");
    auto *primary = edit("lineEditPrimaryDNS", 310);
    auto *secondary = edit("lineEditSecondaryDNS", 310);
    grid->addWidget(dnsTip, 3, 0, 1, 4);
    grid->addWidget(primaryLabel, 4, 0);
    grid->addWidget(primary, 4, 1);
    grid->addWidget(secondaryLabel, 5, 0);
    grid->addWidget(secondary, 5, 1);

    for (QGridLayout *g : { outer, grid }) {
        g->setHorizontalSpacing(scaledPixels(10));
        g->setVerticalSpacing(scaledPixels(10));
    }
    outer->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(20), scaledPixels(20));
    grid->setContentsMargins(0, 0, 0, 0);

    // Passes the address of the pointer, so the base can set m_record; no code in this class
    // assigns it.
    setConfigBuffer(kConfigId, &m_record, kLength);
    // An explicit hide() is needed: Qt then leaves these children hidden when the page itself is
    // shown.
    for (QWidget *w : std::initializer_list<QWidget *> { dnsTip, primaryLabel, secondaryLabel, primary, secondary })
        w->hide();
}

// The values come from m_record; the record argument is just passed on to the base. A report that
// isForThisPage() rejects changes nothing on the page.
void CNetIpv6Config::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "updateIpv6Config";
    setChildWidgetsEnabled(ok != 0);
    // The two texts lie back to back: 33 + 64 = 97 is where the gateway starts, and it ends at
    // 161, before the number at 164. A larger kTextWidth would make the fields overlap.
    m_address->setText(readText(m_record, kAddress, kTextWidth));
    m_prefix->setText(numberText(readI32(m_record, kPrefix)));
    m_gateway->setText(readText(m_record, kGateway, kTextWidth));
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CNetIpv6Config::onSaveConfig()
{
    if (!canSave())
        return;
    const int prefix = textToInt(m_prefix->text().trimmed());
    writeI32(m_record, kPrefix, prefix);
    writeTextTerminated(m_record, kAddress, kTextWidth, m_address->text());
    writeTextTerminated(m_record, kGateway, kTextWidth, m_gateway->text());

    // The checks run on the texts as stored.
    char addressHex[64];
    char gatewayHex[64];
    std::memset(addressHex, 0, sizeof addressHex);
    std::memset(gatewayHex, 0, sizeof gatewayHex);
    // Read back instead of taken from the edit, so a text too long for its field is checked in the
    // cut form that would be sent.
    const QByteArray address = readText(m_record, kAddress, kTextWidth).toUtf8();
    if (!CGlobalLogic::ipv6ToHex(addressHex, address.constData())) {
        refuse(tr("IPv6 invalid"));
        return;
    }
    const QByteArray gateway = readText(m_record, kGateway, kTextWidth).toUtf8();
    if (!CGlobalLogic::ipv6ToHex(gatewayHex, gateway.constData())) {
        refuse(tr("Gateway invalid"));
        return;
    }
    // The prefix may be at most as long as the run of leading bits both addresses share. For
    // 2001:db8::1 and 2001:db8:0:1::1 that run is 63 bits, so 63 passes and 64 is refused. The
    // test needs both hex forms and therefore comes after the two address checks.
    if (prefix > CGlobalLogic::commonPrefixBits(addressHex, gatewayHex)) {
        refuse(tr("Set prefix error"));
        return;
    }
    CNetPageBase::onSaveConfig();
}
