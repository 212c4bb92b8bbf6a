// The dialog in which the operator divides one disk between recordings and
// snapshots, in megabytes. The caller sets the total and the present two
// parts, runs it modally and, when it returns 1, reads the two parts back.
// Whatever is typed into one field, the dialog writes the rest of the total
// into the other, so the parts always add up to the total; "OK" accepts only
// when both are at least 1024 megabytes.
#pragma once

#include "ui/CBoxDialog.h"

#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class CDiskPartitionWidget : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CDiskPartitionWidget(QWidget *parent = nullptr);

    // Set by the caller before the run; record and snapshot sizes follow
    // the fields, the total never changes.
    int m_recordSize = 0;
    int m_snapshotSize = 0;
    int m_total = 0;

    QLineEdit *recordEdit() const { return m_editRecord; }
    QLineEdit *snapshotEdit() const { return m_editPicture; }

public Q_SLOTS:
    void onPicPartitionChanged(QString text);
    void onRecPartitionChanged(QString text);
    void onBtnOK();
    void onBtnCancel();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();

    bool m_recordArmed = true;
    bool m_pictureArmed = true;

    QGridLayout *m_outer = nullptr;
    QGridLayout *m_grid = nullptr;
    QGridLayout *m_buttons = nullptr;
    QLabel *m_labelRecord = nullptr;
    QLineEdit *m_editRecord = nullptr;
    QLabel *m_labelPicture = nullptr;
    QLineEdit *m_editPicture = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
};
