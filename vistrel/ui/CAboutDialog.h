// Who the program is: logo, application name, version, release date, support
// e-mail and home page from version.txt, in a frameless box dialog with a
// painted title band and rounded corners. A row whose value is empty is
// hidden; the dialog moves by its empty areas.
#pragma once

#include <QDialog>

struct AppVersionRecord;
class QGridLayout;
class QLabel;
class QToolButton;

class CAboutDialog : public QDialog
{
    Q_OBJECT

public:
    // Shows the version information that the program read at start-up.
    explicit CAboutDialog(QWidget *parent = nullptr);
    CAboutDialog(const AppVersionRecord &info, QWidget *parent = nullptr);

    QLabel *valueLabel(const char *objectName) const;
    QToolButton *closeButton() const { return m_close; }

public Q_SLOTS:
    void onBtnClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build(const AppVersionRecord &info);

    QToolButton *m_close = nullptr;
};
