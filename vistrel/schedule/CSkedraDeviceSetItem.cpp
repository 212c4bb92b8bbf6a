/*
 * A fixed-size tile for one scheduled channel: a picture above, the channel's label and a delete
 * button below. setDeviceInfo stores the record and sends the label out through the tile's own
 * setText signal, which the constructor has wired to the label. Deleting is only announced through
 * removeDevice; the tile does not remove itself.
 */
#include "CSkedraDeviceSetItem.h"

#include "core/RecordText.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

#include <cstring>

CSkedraDeviceSetItem::CSkedraDeviceSetItem(QWidget *parent)
    : QWidget(parent)
{
    // Gives the record defined values until setDeviceInfo fills it, since a click on delete reads
    // it at any time.
    std::memset(&m_info, 0, sizeof(m_info));
    setFixedSize(scaledPixels(175), scaledPixels(140));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_picture = new QToolButton(this);
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_picture->setStyleSheet(
        QStringLiteral("QToolButton{border:0px;border-image:url(%1/icons/recordchannel.png)}"
                       "QToolButton:hover{border:0px;border-image:url(%1/icons/recordchannel.png)}"
                       "QToolButton:checked{border:0px;border-image:url(%1/icons/recordchannel.png);"
                       "color:rgb(250,250,250)}")
            .arg(skinPath()));
    m_name = new QLabel(this);
    // A name that holds markup is shown letter for letter.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setFixedHeight(scaledPixels(20));
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("TabCloseButton"));
    m_delete->setFixedSize(scaledPixels(20), scaledPixels(20));
    m_delete->setIconSize(QSize(scaledPixels(20), scaledPixels(20)));
    m_delete->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/tab_close.png")));
    grid->addWidget(m_picture, 0, 0, 1, 2);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_delete, 1, 1);

    connect(this, &CSkedraDeviceSetItem::setText, m_name, &QLabel::setText);
    connect(m_delete, &QToolButton::clicked, this, &CSkedraDeviceSetItem::onBtnDelete);
    connect(m_picture, &QToolButton::clicked, this, &CSkedraDeviceSetItem::onBtnMainShow);
    // The parent is known only as a QWidget, so the slot is looked up by its text at run time. The
    // parent class must declare onRemoveDevice(long, int, long) as a slot; a renamed one still
    // compiles, but Qt then prints a warning and makes no connection.
    if (parent)
        connect(this, SIGNAL(removeDevice(long, int, long)), parent, SLOT(onRemoveDevice(long, int, long)));
}

void CSkedraDeviceSetItem::setDeviceInfo(const Tesra_SkedraDeviceInfo &info)
{
    m_info = info;
    // The stored channel counts from 0 and the label from 1: name "Gate", channel 0 and stream
    // type 0 give "Gate:Ch1-Main" untranslated. A stream type other than 0 reads "Sub".
    Q_EMIT setText(QStringLiteral("%1:Ch%2-%3")
                       .arg(RecordText::text(m_info.Name, sizeof m_info.Name))
                       .arg(m_info.RecordChannel + 1)
                       .arg(m_info.StreamType != 0 ? tr("Sub") : tr("Main")));
}

QString CSkedraDeviceSetItem::text() const
{
    // Read back from the label, so it is empty until setDeviceInfo has run.
    return m_name->text();
}

void CSkedraDeviceSetItem::onBtnDelete()
{
    Q_EMIT removeDevice(m_info.DeviceID, m_info.RecordChannel, long(reinterpret_cast<intptr_t>(this)));
}

void CSkedraDeviceSetItem::onBtnMainShow() { }
