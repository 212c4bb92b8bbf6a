// Chooses the begin and end of a span of one record file before a time-span
// download. The begin edit cannot go below the record's begin and the end
// edit not above its end; "Download" accepts only a begin earlier than the
// end. The record stays the caller's and must outlive the dialog.
#pragma once

#include <QDateTime>
#include <QDialog>

#include "tesralink/TesraLink.h"

class QDateTimeEdit;
class QToolButton;

class CDownloadByTimeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CDownloadByTimeDialog(const Tesra_RecordInfo *record, QWidget *parent = nullptr);

    QDateTime beginTime() const;
    QDateTime endTime() const;

    QDateTimeEdit *beginEdit() const { return m_beginEdit; }
    QDateTimeEdit *endEdit() const { return m_endEdit; }
    QToolButton *downloadButton() const { return m_downloadButton; }
    QToolButton *cancelButton() const { return m_cancelButton; }

public Q_SLOTS:
    void onOK();
    void onCancel();

private:
    QDateTimeEdit *m_beginEdit = nullptr;
    QDateTimeEdit *m_endEdit = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QToolButton *m_cancelButton = nullptr;
    const Tesra_RecordInfo *m_record = nullptr;
};
