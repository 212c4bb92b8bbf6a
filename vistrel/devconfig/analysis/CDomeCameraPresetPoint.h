// The dome's preset and shelter dialog: up to six shelter areas drawn as
// movable rectangles over a picture taken at the keep-watch preset, and the
// channel's shelter switch. It edits a copy of the channel's 124-byte shelter
// entry (switch, six states, six rectangles in 1/8192 of the picture) and
// signals savePresetPointInfo() after OK; the owner then copies entry().
// Areas never shown in this dialog keep their state and rectangle as read.
#pragma once

#include "ui/CBoxDialog.h"

#include <QByteArray>

class CRegionalCoverageWidget;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

class CDomeCameraPresetPoint : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kEntrySize = 124;
    static constexpr int kAreas = 6;

    explicit CDomeCameraPresetPoint(QWidget *parent = nullptr);

    void setPresetInfo(const char *entry);
    const char *entry() const { return m_entry.constData(); }
    QRect pictureRect() const;
    CRegionalCoverageWidget *area(int k) const { return m_areas[k]; }
    QLabel *picture() const { return m_picture; }
    QCheckBox *enableBox() const { return m_enable; }
    QToolButton *addButton() const { return m_add; }

public Q_SLOTS:
    void getCapturePictureInfo(const QString &path);
    void onAddReginMask();
    void onEnableCheckStatusChanged(int state);
    void onSaveRegionMask();

Q_SIGNALS:
    void updateCapturePic(QString path);
    void savePresetPointInfo();

private:
    void showShelterAreas(bool on);
    int word(int index) const;
    void setWord(int index, int value);

    QByteArray m_entry;
    CRegionalCoverageWidget *m_areas[kAreas] = {};
    QLabel *m_picture = nullptr;
    QCheckBox *m_enable = nullptr;
    QToolButton *m_add = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
