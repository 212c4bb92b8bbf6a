// The boxed dialog that edits the four OSD text lines of one channel. It keeps
// no copy of the record: setOsdLines reads the lines of channel c's block
// (796 c bytes from the given start), getOsdLines writes the edits back to the
// same lines, each cut to its 63 bytes at a character boundary. The owner
// reads back only after an accepted exec().
#pragma once

#include "ui/CBoxDialog.h"

#include <QMap>

class QGridLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

class COsdInfoDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit COsdInfoDlg(QWidget *parent = nullptr);

    void setOsdLines(int count, int channel, const char *blocks);
    void getOsdLines(char *blocks) const;
    QLineEdit *lineEdit(int index) const { return m_edits.value(index); }

public Q_SLOTS:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

private:
    void applyScaledSizes();

    int m_count = 0;
    int m_channel = 0;
    QMap<int, QLineEdit *> m_edits;
    QVBoxLayout *m_layout = nullptr;
    QGridLayout *m_grid = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
