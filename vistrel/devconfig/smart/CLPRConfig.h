// The "Plate Area and Config" dialog of the plate detection page: over a
// picture just captured from the channel the operator drags the rectangle in
// which the device looks for plates, picks the plate prefix (province and
// issuing-city letter) from the built-in region table and sets the smallest
// and largest plate width.
//
// It edits a 156-byte plate parameter block (bytes 24-179 of the plate
// record): city letter position at 0, province row at 4, the area (left,
// top, width, height in 1/8192 of the shown picture) at 32, largest and
// smallest width at 144 and 148. Every other byte goes back as handed in.
// setPlateParam copies a block in and fills the controls from it; each
// finished drag writes the area at once; OK checks and writes widths and
// prefix (a refusal toasts and writes nothing), Cancel keeps what was dragged.
// A stored province or letter the lists cannot show goes back as read unless
// the operator picks another. GUI thread only.
#pragma once

#include "ui/CBoxDialog.h"

#include <QPoint>
#include <QString>

#include <array>
#include <memory>

struct PlateProvinceInfo;
class CPlateAreaLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CLPRConfig : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kBlockSize = 156;

    explicit CLPRConfig(QWidget *parent = nullptr);
    ~CLPRConfig() override;

    // Copies the block in (a null block keeps the current one), fills the
    // controls from it and remembers the picture, which loads whenever the
    // dialog shows. Returns 1.
    int setPlateParam(const char *block, QString picturePath);
    // Copies the dialog's block out. Returns 1.
    int getPlateParam(char *out) const;

    QLabel *pictureLabel() const;
    QComboBox *provinceList() const { return m_province; }
    QComboBox *cityList() const { return m_city; }
    QLabel *prefixLabel() const { return m_prefix; }
    QLineEdit *maxWidthEdit() const { return m_maxWidth; }
    QLineEdit *minWidthEdit() const { return m_minWidth; }
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }
    // The stored rectangle's corners in picture label pixels.
    QPoint storedTopLeft() const { return m_rectA; }
    QPoint storedBottomRight() const { return m_rectB; }
    bool isDragging() const { return m_dragging; }

public Q_SLOTS:
    void onCurrentProvinecNameChanged(int index);
    void onCurrentCityNameChanged(int index);
    void onDarwRect(QPoint a, QPoint b, bool remember = false);
    void onUpdateCapturePic(QString path);
    void onUpdateConfig(int, long, int, char *, int);
    void onSaveConfig();
    void onOK();
    void onApply();
    void onCancel();
    void onStateChanged(int state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    // Mouse handling in dialog coordinates; true when the event was taken.
    bool pressAt(Qt::MouseButton button, const QPoint &pos);
    bool moveTo(const QPoint &pos);
    bool releaseAt(Qt::MouseButton button);
    QPoint toLabel(const QPoint &dialogPos) const;
    void placeRectangleFromBlock();
    int32_t blockValue(int offset) const;
    void setBlockValue(int offset, int32_t value);

    std::array<char, kBlockSize> m_block {};
    std::unique_ptr<PlateProvinceInfo[]> m_regions;
    QString m_picturePath;
    QPoint m_press;
    QPoint m_current;
    bool m_dragging = false;
    QPoint m_rectA;
    QPoint m_rectB;
    int m_halfWidth = 0;
    int m_halfHeight = 0;
    // Set while the block's stored values stand in for lists that cannot show them.
    bool m_keepProvince = false;
    bool m_keepCity = false;
    bool m_filling = false;

    CPlateAreaLabel *m_label = nullptr;
    QCheckBox *m_enable = nullptr;
    QComboBox *m_province = nullptr;
    QComboBox *m_city = nullptr;
    QLabel *m_prefix = nullptr;
    QLabel *m_typeLabel = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_maxWidth = nullptr;
    QLineEdit *m_minWidth = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
