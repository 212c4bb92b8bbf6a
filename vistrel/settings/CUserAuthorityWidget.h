// The rights dialog of a client user: ten checkable rows, one per right bit
// 0-9. The tile hands it a record (onShowUserAuthority), runs it modally and
// receives the record with the new right bits through setUserInfo when OK is
// pressed; bits 10-15 are cleared then. The built-in administrator's rights
// are shown read-only. The dialog writes nothing to the library itself.
#pragma once

#include "core/CGlobalLogic.h"

#include <QDialog>

class QCheckBox;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CUserAuthorityWidget : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRightCount = 10;

    explicit CUserAuthorityWidget(QWidget *parent = nullptr);

    QStandardItemModel *model() const { return m_model; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    QTableView *table() const { return m_table; }
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onShowUserAuthority(Tesra_UserInfo user);
    void onStateChangded(int state);
    void onBtnOk();
    void onBtnCancel();

Q_SIGNALS:
    void setUserInfo(Tesra_UserInfo user);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCheckBox *m_selectAll = nullptr;
    QTableView *m_table = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
    QStandardItemModel *m_model = nullptr;
    Tesra_UserInfo m_user;
};
