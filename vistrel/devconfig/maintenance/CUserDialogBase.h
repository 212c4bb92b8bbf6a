// What the device user dialogs share: the box-dialog frame, the device,
// channel and command of an opening, the dialog's own copy of the user list,
// the authority names, the table of authorities with a check box per row,
// the name rule and the texts of the device's result codes.
//
// A command body goes to the library as a copy held by the page's request
// book until the command's answer has come: a dialog may be cancelled, or
// opened again, while the library still reads what it sent.
#pragma once

#include "UserManagerRecords.h"
#include "ui/CBoxDialog.h"

#include <memory>

class CLiveRequestBook;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CUserDialogBase : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CUserDialogBase(QWidget *parent = nullptr);
    ~CUserDialogBase() override;

    // The book that keeps every sent body until its answer (the page's).
    void setCommandBook(CLiveRequestBook *book) { m_book = book; }

    long device() const { return m_device; }
    int channel() const { return m_channel; }
    int command() const { return m_command; }
    // The copy of the page's record of this opening; null once released.
    const _USER_MANAGE_INFO *recordCopy() const { return m_copy.get(); }

    // A user or group name the device refuses: after trimming, empty, led by
    // "&", or holding any of . [ ] % " and backslash.
    static bool isRefusedName(const QString &name);
    // The toast of a refused name ("User name" or "Group name" first).
    static QString refusedNameText(const char *context, const char *subject);
    // The text of a result of commands 55 to 59: the shared table, else
    // `failed` (all in the dialog's translation context).
    static QString resultText(const char *context, int result, const char *failed);

protected:
    // Keeps the opening's values and a fresh copy of the record.
    void takeRecord(long device, int channel, int command, const char *record);
    void releaseRecord() { m_copy.reset(); }
    // Sends a copy of the body; the book frees it on its answer.
    void sendCommand(int command, const void *body, int length);

    // The two-column authority table: "No." and "Authority".
    void setUpAuthorityTable(QTableView *table, QStandardItemModel *model, const char *context);
    // Appends a numbered, checkable row showing the label of `name`.
    void appendAuthorityRow(QStandardItemModel *model, const QString &name);
    static bool isRowChecked(const QStandardItemModel *model, int row);
    static void setRowChecked(QStandardItemModel *model, int row, bool checked);
    static void setAllRowsChecked(QStandardItemModel *model, int state);

    // Whether `name` is one of the first `count` names of a list.
    static bool listHolds(const char (*names)[USER_NAME_BYTES], int count, const char *name);

    QToolButton *makeButton(const char *objectName, const QString &text);

    AuthorityNameTable m_names;
    std::unique_ptr<_USER_MANAGE_INFO> m_copy;

private:
    CLiveRequestBook *m_book = nullptr;
    long m_device = -1;
    int m_channel = -1;
    int m_command = -1;
};
