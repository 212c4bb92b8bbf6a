/*
 * Edits one dynamic-DNS entry at a time inside a record holding five, and registers a domain name
 * with a separate request. A loaded record fills the type list; selecting an item then loads that
 * item's entry into the widgets, and saving writes the widgets back to the same entry. Applying
 * stores the domain in the record and sends it under the register id. The answer arrives in
 * onUpdateConfigByType, which reports it and asks for the connection state, whose answer comes
 * back to the same slot. The login and channel kept by the last load address both requests, so a
 * load has to come first.
 */
#include "CNetDDNSConfig.h"

#include "NetConfigFields.h"
#include "NetPageRequests.h"
#include "core/VistrelLog.h"
#include "ui/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

using namespace NetConfigFields;

namespace {

// The record's parts follow each other without gaps: the count at 0, five 64-byte names from 4 to
// 324, five 336-byte entries from 324 to 2004, then the 44-byte state block up to 2048.
constexpr int kCount = 0;
constexpr int kNames = 4;
constexpr int kNameWidth = 64;
constexpr int kEntryBase = 324;
constexpr int kEntryLength = 336;
// These offsets count from the start of an entry, not of the record. The password, the last field
// used, ends at 268 + 64 = 332, inside the 336 bytes.
constexpr int kEnable = 0;
constexpr int kDomain = 66;
constexpr int kUser = 204;
constexpr int kPassword = 268;
constexpr int kTextWidth = 64;
// Offsets inside the state block: 32 bytes of text, then the connected flag as an integer.
constexpr int kStateText = 0;
constexpr int kStateTextWidth = 32;
constexpr int kConnected = 32;

// The domain suffix of the maker's DDNS service.
const char kDomainSuffix[] = ".ostrel.example";

const char kNotes[] = "Notes:\n"
                      "1. To add the domain name\n"
                      "   - Check Enable\n"
                      "   - Input the domain name and press Apply button at first,then \n"
                      "     press OK button\n"
                      "2. To remove the domain name \n"
                      "   - Uncheck the Enable and press Apply button at first,then press \n"
                      "     OK button\n"
                      "3. Domain name field accepts only alpha numeric characters(a-z,0-9)\n"
                      "   are valid";

const char kInvalidDomain[] = "Domain Name is Invalid (Domain Name should be between 3 to 16 characters. "
                              "No special characters are allowed)";

// Pairs a result code with its untranslated message; resultText translates the message when it is
// looked up.
struct ResultEntry
{
    int code;
    const char *text;
};

// Codes are stored positive because resultText drops the sign before searching. The search is
// linear, so the order does not matter, but a code entered twice would only ever give its first
// text.
const ResultEntry kResults[] = {
    { 601, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Domain name successfully removed(601)") },
    { 701, QT_TRANSLATE_NOOP("CNetDDNSConfig", "No record found(701)") },
    { 803, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Flood Detected 30 second block(803)") },
    { 901, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Please enter a valid domain name (901)") },
    { 902,
        QT_TRANSLATE_NOOP(
            "CNetDDNSConfig", "Domain name creation failed, please try again later or contact support (902)") },
    { 903,
        QT_TRANSLATE_NOOP("CNetDDNSConfig", "This device is not allowed to work with Ostrel DDNS \u00A8C Free (903)") },
    { 904,
        QT_TRANSLATE_NOOP(
            "CNetDDNSConfig", "Domain name creation failed, please try again later or contact support (904)") },
    { 905,
        QT_TRANSLATE_NOOP(
            "CNetDDNSConfig", "Domain name creation failed, please try again later or contact support (905)") },
    { 906,
        QT_TRANSLATE_NOOP(
            "CNetDDNSConfig", "Domain name creation failed, please try again later or contact support (906)") },
    { 907,
        QT_TRANSLATE_NOOP(
            "CNetDDNSConfig", "The Domain name is already in use, please choose a different Domain name (907)") },
    { 908, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Domain name successfully updated (908)") },
    { 909, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Domain name replaced successfully (909)") },
    { 910, QT_TRANSLATE_NOOP("CNetDDNSConfig", "Domain name successfully created (910)") },
    { 911,
        QT_TRANSLATE_NOOP(
            "CNetDDNSConfig", "Domain name creation failed, please try again later or contact support (911)") },
    { 912,
        QT_TRANSLATE_NOOP(
            "CNetDDNSConfig", "Server is temporarily down, please try again later or contact support (912)") },
};

// The one code that also changes the page: onUpdateConfigByType puts the earlier domain back in
// the edit.
constexpr int kAlreadyInUse = 907;

// Accepts 3 to 16 bytes of a-z and 0-9. "cam1" passes; "ab" is too short, and "My-cam" fails on
// the capital and the hyphen. A name that passes is plain ASCII, so its bytes and characters are
// the same in number.
bool validDomain(const QByteArray &domain)
{
    if (domain.size() < 3 || domain.size() > 16)
        return false;
    return std::all_of(
        domain.begin(), domain.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

} // namespace

CNetDDNSConfig::CNetDDNSConfig(QWidget *parent)
    : CNetPageBase(parent, "CNetDDNSConfig")
{
    setWindowTitle(QStringLiteral("CDDNSConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // A width of 0 leaves the label at its natural size.
    const auto label = [&](const QString &text, const char *name, int width) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        if (width > 0)
            setScaledFixedSize(l, width, 22);
        return l;
    };
    const auto edit = [&](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        setScaledFixedSize(e, 200, 22);
        return e;
    };

    grid->addWidget(label(tr("DDNS Type"), "label_2", 100), 0, 0);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("comboBoxDDNSType"));
    setScaledFixedSize(m_type, 200, 22);
    grid->addWidget(m_type, 0, 1);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    setScaledFixedSize(m_enable, 150, 22);
    grid->addWidget(m_enable, 0, 2);

    grid->addWidget(label(tr("Domain"), "label_3", 0), 1, 0);
    m_domain = edit("lineEditDomain");
    grid->addWidget(m_domain, 1, 1);
    m_suffix = label(QString::fromLatin1(kDomainSuffix), "labelDomainText", 0);
    grid->addWidget(m_suffix, 1, 2);
    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("APPly"));
    setScaledFixedSize(m_apply, 90, 22);
    grid->addWidget(m_apply, 1, 3);

    grid->addWidget(label(tr("UserName"), "label_4", 0), 2, 0);
    m_user = edit("lineEditUserName");
    grid->addWidget(m_user, 2, 1);
    grid->addWidget(label(tr("Password"), "label_5", 0), 3, 0);
    m_password = edit("lineEditPassword");
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_password, 3, 1);

    m_macLabel = label(tr("Mac"), "labelMac", 0);
    grid->addWidget(m_macLabel, 4, 0);
    m_mac = label(QStringLiteral("00-00-00-00-00-00"), "labelMacText", 200);
    grid->addWidget(m_mac, 4, 1);
    m_stateCaption = label(tr("DDNS Status"), "labelDDNSStatus", 0);
    grid->addWidget(m_stateCaption, 5, 0);
    m_state = label(tr("Status"), "labelDDNSStatusText", 200);
    // The state text comes from the device; plain text keeps the label from interpreting anything
    // in it as markup.
    m_state->setTextFormat(Qt::PlainText);
    grid->addWidget(m_state, 5, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 5, 4);
    m_notes = label(QString::fromLatin1(kNotes), "labelDDNSNotes", 0);
    m_notes->setFrameShape(QFrame::NoFrame);
    // The notes carry their own line breaks and indentation, which wrapping would disturb.
    m_notes->setWordWrap(false);
    grid->addWidget(m_notes, 6, 0, 1, 3);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 1);
    scalePageGrid(grid);

    setConfigBuffer(kConfigId, &m_record, kLength);
    // Replaces the object name given above, so style rules and lookups by name have to use this
    // one.
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CNetDDNSConfig::onSelectDDNS);
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetDDNSConfig::onCheckEnabledChanged);
    connect(m_apply, &QToolButton::clicked, this, &CNetDDNSConfig::onBtnApply);
}

// Turns a result into its message. -3 is tested before the sign is dropped, so it means a request
// still in progress, while 3 is an unknown code. -907 and 907 both give the "already in use" text;
// a code outside the table, such as 0, gives "Failed!".
QString CNetDDNSConfig::resultText(int result)
{
    if (result == -3)
        return tr("Connecting...");
    const int code = std::abs(result);
    for (const ResultEntry &r : kResults) {
        if (r.code == code)
            return QCoreApplication::translate("CNetDDNSConfig", r.text);
    }
    return tr("Failed!");
}

// Returns a pointer into m_record, so writing through it changes the record itself. The clamp
// keeps the result inside the five entries: index 1 gives 324 + 336 = 660, and index 4 or above
// gives 1668, whose entry ends at 2004 where the state block begins.
char *CNetDDNSConfig::entry(int index) const
{
    return m_record + kEntryBase + kEntryLength * std::clamp(index, 0, kEntries - 1);
}

// List position and entry number can differ because unnamed slots are left out of the list. With
// slots 0 and 2 named, position 1 carries entry 2 in its item data.
int CNetDDNSConfig::currentEntry() const
{
    const int index = m_type->currentIndex();
    if (index < 0)
        return 0;
    return std::clamp(m_type->itemData(index).toInt(), 0, kEntries - 1);
}

void CNetDDNSConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    // Kept for onBtnApply and the state request, which are not given a login or channel of their
    // own.
    m_login = login;
    m_channel = channel;
    qCDebug(lcVistrelDevConfig) << "Update DDNS Config";
    setChildWidgetsEnabled(ok != 0);
    // Clearing drops the current index to -1, so the first item added becomes current and triggers
    // onSelectDDNS. Without it, a reload with row 0 already selected would not refresh the fields.
    m_type->clear();
    // Five name slots: a larger count reads as five.
    const int count = std::min(readI32(m_record, kCount), kEntries);
    // The slot number goes in as item data for currentEntry. A count of zero or less adds no item,
    // and the fields then keep what they showed.
    for (int i = 0; i < count; ++i) {
        const QString name = readText(m_record, kNames + kNameWidth * i, kNameWidth);
        if (!name.isEmpty())
            m_type->addItem(QCoreApplication::translate("CNetDDNSConfig", name.toUtf8().constData()), i);
    }
    m_type->setCurrentIndex(0);
    CNetPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

// Loads the selected type's entry into the widgets. Nothing is stored first, so unsaved edits to
// the previous type are dropped on a switch.
void CNetDDNSConfig::onSelectDDNS(int index)
{
    // Clearing the list reports -1; going on would load entry 0, since currentEntry falls back to
    // it.
    if (index < 0)
        return;
    const char *e = entry(currentEntry());
    const bool on = readFlag(e, kEnable);
    m_enable->setChecked(on);
    m_domain->setText(readText(e, kDomain, kTextWidth));
    m_user->setText(readText(e, kUser, kTextWidth));
    m_password->setText(readText(e, kPassword, kTextWidth));
    // Set directly because setChecked sends no signal when two types have the same switch state.
    m_domain->setEnabled(on);
    m_user->setEnabled(on);
    m_password->setEnabled(on);
    // The list mixes labels and a button, so the casts give its elements the one type a braced
    // list needs.
    for (QWidget *w : { static_cast<QWidget *>(m_suffix), static_cast<QWidget *>(m_macLabel),
             static_cast<QWidget *>(m_mac), static_cast<QWidget *>(m_stateCaption), static_cast<QWidget *>(m_state),
             static_cast<QWidget *>(m_notes), static_cast<QWidget *>(m_apply) })
        w->hide();
}

void CNetDDNSConfig::onCheckEnabledChanged(int state)
{
    const bool on = state != 0;
    m_domain->setEnabled(on);
    m_password->setEnabled(on);
    m_user->setEnabled(on);
    m_apply->setEnabled(on);
}

// Writes the shown entry only; the other four stay in the record as they are. The base class call
// comes last so that it runs with the edits already in place.
void CNetDDNSConfig::onSaveConfig()
{
    if (!canSave())
        return;
    char *e = entry(currentEntry());
    writeFlag(e, kEnable, m_enable->isChecked());
    writeTextPadded(e, kDomain, kTextWidth, m_domain->text());
    writeTextPadded(e, kUser, kTextWidth, m_user->text());
    writeTextPadded(e, kPassword, kTextWidth, m_password->text());
    CNetPageBase::onSaveConfig();
}

// Checks the domain before touching the record, so a refused name changes nothing. Only the switch
// and the domain are stored here; user name and password edits wait for onSaveConfig. The whole
// record goes out, under the register id instead of the page's own.
void CNetDDNSConfig::onBtnApply()
{
    char *e = entry(currentEntry());
    const QByteArray domain = m_domain->text().toUtf8();
    if (!validDomain(domain)) {
        showFancyMessage(QString::fromLatin1(kInvalidDomain));
        return;
    }
    writeFlag(e, kEnable, m_enable->isChecked());
    writeTextPadded(e, kDomain, kTextWidth, QString::fromLatin1(domain));
    NetPageRequests::save(this, m_login, m_channel, kRegisterId, m_record, kLength);
    showFancyMessage(tr("Connecting..."));
    // Matched by hideLoading when the registration answer reaches onUpdateConfigByType.
    Q_EMIT showLoading();
}

// Handles the answers to the register and state requests. The parameter order differs from
// onUpdateConfig: here the command comes third, after login and channel.
void CNetDDNSConfig::onUpdateConfigByType(long, int, int cmd, char *, int result)
{
    if (cmd == kRegisterId) {
        Q_EMIT hideLoading();
        // The restore must come before the edit's text is remembered below, or the refused name
        // would replace the earlier one. If "cam1" was accepted and "cam2" then answers 907, the
        // edit returns to "cam1" and that name stays remembered.
        if (std::abs(result) == kAlreadyInUse)
            m_domain->setText(m_registeredDomain);
        showFancyMessage(resultText(result));
        m_registeredDomain = m_domain->text();
        // The state is requested straight into its place in the record, 44 bytes from 2004, where
        // the branch below reads it.
        NetPageRequests::read(this, m_login, m_channel, kStateId, m_record + kStateOffset, kStateLength);
    } else if (cmd == kStateId) {
        const char *state = m_record + kStateOffset;
        // Both parts are passed to one arg() call, so a percent sequence in the device's text is
        // not itself replaced.
        if (readI32(state, kConnected) != 0)
            m_state->setText(
                QStringLiteral("%1(%2)").arg(tr("Connected"), readText(state, kStateText, kStateTextWidth)));
        else
            m_state->setText(tr("DisConnected"));
    }
}
