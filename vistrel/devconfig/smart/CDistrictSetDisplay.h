// The "Regional Settings" box dialog: the parking districts of one channel,
// drawn as up to three rectangles over a picture the device captured. It
// edits a working copy of the channel's plate parameters; only the district
// rectangles and their count change, the other fields pass through.
//
// District coordinates are in 1/8192 of the picture area (x and width of
// its width, y and height of its height, from its top-left corner). The
// rectangles are created by the first initPlateInfo and kept; each one's
// movement limit is the picture area at that moment.
//
// Cancel keeps the working copy as loaded. A stored district count the
// combo cannot show (outside 1 to 3) goes back as read unless the operator
// picks a count.
#pragma once

#include "ui/CBoxDialog.h"

#include <QRect>
#include <QString>

#include <memory>

struct Tesra_PgsDetectParam;
class CCoverArea;
class QComboBox;
class QLabel;

class CDistrictSetDisplay : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kDistricts = 7;

    explicit CDistrictSetDisplay(QWidget *parent = nullptr);
    ~CDistrictSetDisplay() override;

    // District i's rectangle; null until the first initPlateInfo.
    CCoverArea *districtArea(int i) const;
    QLabel *pictureLabel() const { return m_picture; }
    QComboBox *countCombo() const { return m_count; }
    QString picturePath() const { return m_picturePath; }

public Q_SLOTS:
    // Loads the working copy from config (kept when null) and lays the
    // rectangles out over the picture; a non-empty path is shown. Returns 1.
    int initPlateInfo(Tesra_PgsDetectParam *config, QString strImage);
    // Copies the working copy out. Returns 1.
    int getPlateInfo(Tesra_PgsDetectParam *config);
    void onUpdateCapturePic(QString pic);
    void onShowNumChange(int index);
    QRect getVideoArea();
    void onOK();

private:
    CCoverArea *ensureArea(int i, const QString &text);

    std::unique_ptr<Tesra_PgsDetectParam> m_param;
    QString m_picturePath;
    CCoverArea *m_areas[kDistricts] = {};
    QLabel *m_picture = nullptr;
    QComboBox *m_count = nullptr;
    int m_baseHeight = 0;
};
