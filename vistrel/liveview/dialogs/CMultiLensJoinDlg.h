// Sets how a multi-lens camera joins the pictures of its lenses: the two
// numbers "Alpha" and "MixSize" of the device's named JSON configuration
// "AVEnc.MultiLensJoin". Merge captures a picture of the channel, measures the
// overlap of the lens halves with Quodrel's match and writes the numbers
// derived from it and the operator's two limits; Mutil.Restore writes 0 and 0.
//
// Every write owns its request record and buffers until the library's answer
// arrives (they are read on the library's thread); the answer frees them,
// also when the dialog is hidden by then. Writing needs user right 3.
#pragma once

#include "ui/CDialogWidget.h"

#include <QString>

#include <set>

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
struct NamedJsonRequest;

class CMultiLensJoinDlg : public CDialogWidget
{
    Q_OBJECT

public:
    static constexpr int kCommand = 362;
    static constexpr int kMessageCode = 1040;
    static const char *const kConfigName; // "AVEnc.MultiLensJoin"

    explicit CMultiLensJoinDlg(QWidget *parent = nullptr);
    ~CMultiLensJoinDlg() override;

    // Shows the device and channel and loads the two limits of the logged-in
    // user (MultiLens/MaxValue 240, MultiLens/MergeValue 32 by default).
    void setDeviceInfo(long device, int channel);

    // The join width for a raw overlap: rounded to 16, at most maxValue, at
    // least mergeValue, then down to a multiple of 16. MixSize is this minus
    // mergeValue.
    static int joinWidth(int raw, int mergeValue, int maxValue);
    // The JSON text of a write, as the device expects it (compact, members
    // sorted, a line feed at the end).
    static QByteArray joinText(int alpha, int mixSize);

    long device() const { return m_device; }
    int channel() const { return m_channel; }
    int mergeValue() const { return m_mergeValue; }
    int maxValue() const { return m_maxValue; }
    QString picturePath() const { return m_picturePath; }
    // Writes sent and not answered yet.
    int pendingWrites() const { return int(m_pending.size()); }

    QLabel *deviceLabel() const { return m_devInfo; }
    QLineEdit *mergeValueEdit() const { return m_mergeEdit; }
    QLineEdit *maxValueEdit() const { return m_maxEdit; }
    QToolButton *mergeButton() const { return m_merge; }
    QToolButton *restoreButton() const { return m_restore; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onMerge();
    void onRestore();
    void setMultiLenConcat(int nAlpha, int nMixSize);
    void onDeviceJsonConfigSaved(
        long lDeviceID, int nChannel, int nConfigType, const char *config, int size, int result);
    void onCapturePictrue(long lDeviceID, int nChannel, int nRet, QString strPath);

private:
    void setupUi();
    void retranslateUi();
    void initStyle();
    QString userConfigPath() const;

    QFrame *m_frame = nullptr;
    QLabel *m_devInfo = nullptr;
    QLabel *m_mergeLabel = nullptr;
    QLabel *m_maxLabel = nullptr;
    QLineEdit *m_mergeEdit = nullptr;
    QLineEdit *m_maxEdit = nullptr;
    QToolButton *m_merge = nullptr;
    QToolButton *m_restore = nullptr;
    QToolButton *m_cancel = nullptr;

    long m_device = -1;
    int m_channel = -1;
    int m_maxValue = 240;
    int m_mergeValue = 32;
    QString m_picturePath;
    std::set<const NamedJsonRequest *> m_pending;
};
