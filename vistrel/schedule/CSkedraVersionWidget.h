// The "Version" tab of the record-plan page: the schedule program's name and
// version as version.txt gives them (SkedraInfo/appname, SkedraInfo/version,
// the version text exactly as written) and the channels it records (36).
// Read once, when the tab is built; both texts are empty without the file.
#pragma once

#include <QWidget>

class QLabel;

class CSkedraVersionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CSkedraVersionWidget(QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_name; }
    QLabel *channelsLabel() const { return m_channels; }
    QLabel *versionLabel() const { return m_version; }

private:
    void setupUi();
    void retranslateUi();

    QLabel *m_nameCaption = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_channelsCaption = nullptr;
    QLabel *m_channels = nullptr;
    QLabel *m_versionCaption = nullptr;
    QLabel *m_version = nullptr;
};
