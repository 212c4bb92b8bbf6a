// The boxed dialog that edits the names of all channels of a device: one row
// pair (label and edit) per channel, four pairs a row for 64 channels and two
// otherwise. It works on its own copy of the 64 name slots and of the two
// record regions handed in with them; getChannelNames writes the edits into
// their slots (each cut to 63 bytes at a character boundary) and hands back
// all 64, so the slots of channels it has no row for go back as they came.
#pragma once

#include "ui/CBoxDialog.h"

#include <QList>

#include <vector>

class QGridLayout;
class QLineEdit;
class QToolButton;

class CChannelNameSet : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CChannelNameSet(QWidget *parent = nullptr);

    void setChannelNames(const char *names, const char *region1, const char *region2, int N, int A, int D);
    int getChannelNames(char *names);

    const QList<QLineEdit *> &edits() const { return m_edits; }
    int channelCount() const { return m_count; }

public Q_SLOTS:
    void onChannelNameChanged(const QString &text);
    void onBtnOk();
    void onBtnCancel();

protected:
    void showEvent(QShowEvent *event) override;
    // The frame's, with corners of a fixed 15-pixel radius.
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildRows();

    std::vector<char> m_names;
    std::vector<char> m_region1;
    std::vector<char> m_region2;
    QList<QLineEdit *> m_edits;
    int m_count = 0;
    int m_analog = 0;
    int m_digital = 0;
    QGridLayout *m_grid = nullptr;
};
