// The title bar of free-standing windows (alarm preview, colour panel,
// decoder screens): no minimise button, the maximise button toggles the
// window between its normal geometry and the available area of its screen,
// close hides the window.
//
//     auto *bar = new CDialogTitle(this);
//     bar->setSkinPath(skinPath());
//     bar->setTitleColor(skinColor(SkinTitleTextColor));
//     bar->setTitle(tr("Alarm Preview"));
//     connect(bar, &CDialogTitle::closed, this, &MyWindow::onClosed);
#pragma once

#include "CTitleBar.h"

class CDialogTitle : public CTitleBar
{
    Q_OBJECT

public:
    explicit CDialogTitle(QWidget *window);

    // Loads the button images of the folder and centres the title.
    void setSkinPath(const QString &folder);

    using CTitleBar::onMaxNormal;

public Q_SLOTS:
    void onMinimal() override;
    void onMaxNormal(bool checked) override;
    void onClose() override;

Q_SIGNALS:
    void closed();
    void maximumSignal(bool maximized);

private:
    QString m_skinFolder;
};
