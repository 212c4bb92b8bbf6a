// A small dialog for a tour plan's name and description. Nothing opens it
// yet and it stores nothing; its texts are read from its widgets.
#pragma once

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class CTourSchemeDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CTourSchemeDlg(QWidget *parent = nullptr);

    QLineEdit *planNameEdit() const { return m_planName; }
    QTextEdit *descriptionEdit() const { return m_description; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onOKBtnClicked();

private:
    QWidget *m_layoutWidget = nullptr;
    QGridLayout *m_grid = nullptr;
    QLabel *m_planNameLabel = nullptr;
    QLineEdit *m_planName = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QTextEdit *m_description = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
