/*
 * Gives the user and group dialogs their common behaviour. An opening starts with takeRecord,
 * which stores the target and a private copy of the user list. The derived dialog then fills its
 * authority table row by row from that copy, reads the check marks back and sends a command body
 * through sendCommand. The answer arrives later as a result code, which resultText turns into a
 * message.
 */
#include "CUserDialogBase.h"

#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "ui/ScaledPixels.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

CUserDialogBase::CUserDialogBase(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

CUserDialogBase::~CUserDialogBase() = default;

bool CUserDialogBase::isRefusedName(const QString &name)
{
    // Trimming comes first, so " &ops" is refused like "&ops", while "a&b" passes because "&"
    // counts just in first place. The empty test must precede at(0), which needs at least one
    // byte.
    const QByteArray bytes = name.trimmed().toUtf8();
    if (bytes.isEmpty() || bytes.at(0) == '&')
        return true;
    // Comparing single bytes is sound for UTF-8: the bytes of a multi-byte character all lie above
    // the ASCII range and cannot match these signs.
    for (char c : bytes) {
        if (c == '.' || c == '[' || c == ']' || c == '%' || c == '"' || c == '\\')
            return true;
    }
    return false;
}

QString CUserDialogBase::refusedNameText(const char *context, const char *subject)
{
    // The comparison is exact: a subject other than "User" gets the group wording. The pieces are
    // looked up in the caller's context, so each dialog needs them in its own translations.
    const QString lead = qstrcmp(subject, "User") == 0
        ? QCoreApplication::translate(context, "User name can not contain ")
        : QCoreApplication::translate(context, "Group name can not contain ");
    return lead + QStringLiteral(".[ ] %\\") + QCoreApplication::translate(context, " can not begin with ")
        + QStringLiteral("&") + QCoreApplication::translate(context, ", also can not be empty");
}

QString CUserDialogBase::resultText(const char *context, int result, const char *failed)
{
    // Codes outside the table, 0 among them, fall through to the caller's text: -1007 gives the
    // existing group message, 0 gives `failed`. Positive results mean success in
    // CUserManagerAddGroup::finish and are handled there before this call.
    switch (result) {
    case -1:
        return QCoreApplication::translate(context, "Unknown Error!");
    case -1006:
        return QCoreApplication::translate(context, "The User is Existing!");
    case -1007:
        return QCoreApplication::translate(context, "This Group is Existing!");
    case -1008:
        return QCoreApplication::translate(context, "The User is not Existing!");
    case -1009:
        return QCoreApplication::translate(context, "The Password is Error!");
    case -1011:
        return QCoreApplication::translate(context, "The User is Reserved!");
    default:
        return QCoreApplication::translate(context, failed);
    }
}

void CUserDialogBase::takeRecord(long device, int channel, int command, const char *record)
{
    m_device = device;
    m_channel = channel;
    m_command = command;
    // Replacing the copy frees the one from the previous opening, so a pointer taken earlier from
    // recordCopy() is no longer valid. The record must be non-null and hold a full
    // _USER_MANAGE_INFO, as nothing is checked here.
    m_copy = std::make_unique<_USER_MANAGE_INFO>();
    std::memcpy(m_copy.get(), record, sizeof(_USER_MANAGE_INFO));
}

void CUserDialogBase::sendCommand(int command, const void *body, int length)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (!m_book) {
        facade->setDeviceConfig(m_device, m_channel, command, const_cast<void *>(body), length);
        return;
    }
    // The book makes its copy before the call because the library is handed the address of that
    // copy, not of the caller's body.
    char *copy = m_book->addWrite(m_device, m_channel, command, body, length);
    // Not taken: no answer will come for it.
    if (facade->setDeviceConfig(m_device, m_channel, command, copy, length) <= 0)
        m_book->takeWrite(m_device, m_channel, command);
}

void CUserDialogBase::setUpAuthorityTable(QTableView *table, QStandardItemModel *model, const char *context)
{
    model->setColumnCount(2);
    model->setHorizontalHeaderLabels(
        { QCoreApplication::translate(context, "No."), QCoreApplication::translate(context, "Authority") });
    table->setModel(model);
    // This stops text editing; the check boxes can still be toggled, because they depend on the
    // item's checkable flag.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // This shows the arrow without enabling sorting. The rows have to keep the order in which they
    // were appended, since CUserManagerAddGroup matches row k with authority k of the record.
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->setColumnWidth(0, scaledPixels(70));
    table->setColumnWidth(1, scaledPixels(300));
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
}

void CUserDialogBase::appendAuthorityRow(QStandardItemModel *model, const QString &name)
{
    // The count before appending is the new row's index, so the first row has index 0 and shows
    // "1". The check box sits on this number item in column 0, where isRowChecked and
    // setRowChecked look for it. m_names must be set beforehand, or the label comes from an older
    // table.
    const int row = model->rowCount();
    auto *number = new QStandardItem(QStringLiteral("%1").arg(row + 1));
    number->setTextAlignment(Qt::AlignCenter);
    number->setCheckable(true);
    number->setCheckState(Qt::Unchecked);
    auto *label = new QStandardItem(m_names.labelOf(name));
    label->setTextAlignment(Qt::AlignCenter);
    model->appendRow({ number, label });
}

bool CUserDialogBase::isRowChecked(const QStandardItemModel *model, int row)
{
    const QStandardItem *item = model->item(row, 0);
    return item && item->checkState() == Qt::Checked;
}

void CUserDialogBase::setRowChecked(QStandardItemModel *model, int row, bool checked)
{
    if (QStandardItem *item = model->item(row, 0))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CUserDialogBase::setAllRowsChecked(QStandardItemModel *model, int state)
{
    // The state is a Qt::CheckState passed as an int; a partially checked state clears the rows
    // just as an unchecked one does.
    for (int row = 0; row < model->rowCount(); ++row)
        setRowChecked(model, row, state == Qt::Checked);
}

bool CUserDialogBase::listHolds(const char (*names)[USER_NAME_BYTES], int count, const char *name)
{
    // Both sides are read as fixed fields of USER_NAME_BYTES, so `name` must point to a field of
    // that size. The caller keeps `count` within the list; 0 gives false.
    const QByteArray wanted = UserRecordText::bytes(name, USER_NAME_BYTES);
    for (int i = 0; i < count; ++i) {
        if (UserRecordText::bytes(names[i], USER_NAME_BYTES) == wanted)
            return true;
    }
    return false;
}

QToolButton *CUserDialogBase::makeButton(const char *objectName, const QString &text)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(objectName));
    button->setText(text);
    button->setFixedSize(scaledPixels(75), scaledPixels(25));
    return button;
}
