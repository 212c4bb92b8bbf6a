/*
 * Shows the state of a recorder's digital channels in a table that is rebuilt from each record
 * that arrives. The constructor lays out the table and registers the buffer for the read;
 * onUpdateConfig then drops answers meant for others, turns the record into rows of cells and
 * finally hands the answer to the base class. Connection states are matched against fixed English
 * keys and shown translated. Cancel is the one button left visible, so it also stays enabled when
 * a read fails.
 */
#include "CDigitalChannelStatusConfig.h"

#include "core/RecordText.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

// The entries stand in the order of the Column enum, since the model gets them by position.
// QT_TRANSLATE_NOOP only marks the English text for translation; the constructor passes it through
// tr().
const char *const kHeaders[CDigitalChannelStatusConfig::ColumnCount] = {
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Channel"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Max Resolution"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Current Resolution"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Connect Status"),
};
// Widths in unscaled pixels, by Column. They add up to 550 while the table is 750 wide, so the
// stretched last column grows from 150 to about 350.
const int kWidths[CDigitalChannelStatusConfig::ColumnCount] = { 100, 150, 150, 150 };

// These are comparison keys and translation keys at once: connectStatusText matches them letter
// for letter, so a changed spelling would no longer match the device's text and would lose its
// translation.
const char *const kStatusKeys[] = {
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Offline"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "ExceedMaxLink"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "None"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "NoConfig"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "NoLogin"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "NoConnect"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "Connected"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "UnKnown"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "ForbitLocalIP"),
    QT_TRANSLATE_NOOP("CDigitalChannelStatusConfig", "LoginFailed"),
};

// The item belongs to the caller until appendRow hands it to the model, which deletes it when the
// row is removed.
QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

} // namespace

CDigitalChannelStatusConfig::CDigitalChannelStatusConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDigitalChannelStatusConfig"));
    resize(930, 742);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDigitalChannelStatus"));
    grid->addWidget(m_table, 0, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(b);
        return b;
    };
    m_btnApply = button("toolButtonApply", tr("Apply"));
    m_btnOK = button("toolButtonOK", tr("OK"));
    m_btnCancel = button("toolButtonCancel", tr("Cancel"));
    grid->addLayout(buttons, 2, 0, 1, 2);

    char *buffer = nullptr;
    setConfigBuffer(kConfigId, &buffer, kLength);

    m_model = new QStandardItemModel(this);
    QStringList headers;
    for (const char *header : kHeaders)
        headers << tr(header);
    m_model->setHorizontalHeaderLabels(headers);
    m_table->setModel(m_model);
    m_table->setFixedSize(scaledPixels(750), scaledPixels(450));
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, scaledPixels(kWidths[column]));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    m_btnApply->hide();
    m_btnOK->hide();
    connect(m_btnOK, &QToolButton::clicked, this, &CDigitalChannelStatusConfig::onOK);
    connect(m_btnApply, &QToolButton::clicked, this, &CDigitalChannelStatusConfig::onApply);
    connect(m_btnCancel, &QToolButton::clicked, this, &CDigitalChannelStatusConfig::returnToMainPanel);
    // All three share this name from here on, so a lookup by the names given above, such as
    // toolButtonOK, finds nothing.
    for (QToolButton *b : { m_btnApply, m_btnOK, m_btnCancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

// A linear, case-sensitive search over the ten keys: "Offline" comes back translated, while
// "offline" or an empty text comes back unchanged.
QString CDigitalChannelStatusConfig::connectStatusText(const QString &key)
{
    for (const char *known : kStatusKeys) {
        if (key == QLatin1String(known))
            return tr(known);
    }
    return key;
}

void CDigitalChannelStatusConfig::setChildWidgetsEnabled(bool enabled)
{
    // Direct children are enough: disabling a widget also disables what is inside it, such as the
    // table's scroll bars.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_btnCancel)
            child->setEnabled(enabled);
    }
}

void CDigitalChannelStatusConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    setChildWidgetsEnabled(nResult != 0);
    // The old rows go before the result is looked at, so a failed read leaves an empty table and
    // not the state of an earlier read.
    m_model->removeRows(0, m_model->rowCount());

    // A failed read hands an empty text, not a record: nothing to list.
    if (nResult != 0 && pConfig) {
        const auto *record = reinterpret_cast<const SDK_NetDecorderChnStatusAll *>(pConfig);
        const QString unknown = tr("UnKnown");
        // The array has a fixed size and no count is read: the first entry without a name ends the
        // list, and entries after it are not shown.
        for (const DigitalChannelStatus &entry : record->Channels) {
            const QByteArray name = RecordText::bytes(entry.ChannelName, sizeof entry.ChannelName);
            if (name.isEmpty())
                break;
            const QString maxResolution
                = QString::fromLatin1(RecordText::bytes(entry.MaxResolution, sizeof entry.MaxResolution));
            QString curResolution
                = QString::fromLatin1(RecordText::bytes(entry.CurResolution, sizeof entry.CurResolution));
            // The word alone is replaced as a whole; otherwise each "0x0" inside the text is, so a
            // text that carries more than the size keeps the rest. "1920x1080" contains no "0x0"
            // and stays as it is.
            if (curResolution == QLatin1String("Unknown"))
                curResolution = unknown;
            else
                curResolution.replace(QLatin1String("0x0"), unknown);
            const QString status
                = QString::fromLocal8Bit(RecordText::bytes(entry.ConnectStatus, sizeof entry.ConnectStatus));

            QList<QStandardItem *> row;
            row << cell(QString::fromLocal8Bit(name));
            row << cell(maxResolution == QLatin1String("Unknown") || maxResolution == QLatin1String("0x0")
                    ? unknown
                    : maxResolution);
            row << cell(curResolution);
            row << cell(connectStatusText(status));
            m_model->appendRow(row);
        }
    }

    // Runs for failed reads too, but not for answers that the check at the top turned away.
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CDigitalChannelStatusConfig::onSaveConfig()
{
    CConfigPageBase::onSaveConfig();
}

void CDigitalChannelStatusConfig::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CDigitalChannelStatusConfig::onApply()
{
    onSaveConfig();
}
