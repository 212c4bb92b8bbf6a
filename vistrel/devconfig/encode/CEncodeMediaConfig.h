// The media encode page (config id 41): the video and audio encoding of one
// channel, main and extra stream side by side, with the channel's static
// profile, smart encode mode, audio encode type and the remote preview
// stream. The record describes every channel of the device; the page shows
// and edits the settings block of the channel chosen in its own channel box
// and sends every byte it does not edit back as the device gave it.
//
// Each edit of a stream asks the client library (through the encode
// container and the window) for the bit rates that fit; after a resolution
// change the next answer also re-balances the channel's frame rates and
// extra-stream resolutions against the device's encode capacity. The record,
// the request arrays and the working copy handed with a request belong to
// the page and live as long as it does.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QString>

#include <cstdint>

class CMultiChannelConfig;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
struct ENCODE_CONFIG_INFO;

class CEncodeMediaConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kEncodeConfig;
    static constexpr int kLength = tesraconfig::kEncodeConfigLength;
    static constexpr int kRequestInts = 32;
    // The request array's first-request flag.
    static constexpr int kFirstRequestFlag = 7;
    static constexpr int kMaxRates = 6;
    // More frame-rate choices than any camera offers: a record asking for
    // more is cut here.
    static constexpr int kMaxFrameRateItems = 120;

    explicit CEncodeMediaConfig(QWidget *parent = nullptr);
    ~CEncodeMediaConfig() override;

    // ---- bit-rate and capacity rules ----

    // The stream's format (the first 28 bytes of its half of the current
    // block) into `format` when given, and the stream's bit-rate box.
    QComboBox *streamFormatBox(int stream, char *format = nullptr) const;
    // Lists the positive rates of `list` (up to six 32-bit integers) and
    // makes the first at or above `value` current, or the last one when
    // none reaches it.
    static void fillBitRateBox(QComboBox *box, const char *list, int value);
    // The largest resolution whose pixels times the frame rate fit in `cap`,
    // never smaller than the given one, and the frame rate that fits (at
    // most 25 in video standard 0, else 30); -1 and -1 when not even the
    // given resolution fits; nothing changes when `cap` is 0 or below.
    static void limitByCapacity(int &resolution, int &frameRate, int cap, int standard);
    void limitByCapacity(int &resolution, int &frameRate, int cap) const;
    // Makes `position` current, or the last item from the last one on.
    static void setIndexClamped(QComboBox *box, int position);
    // Trims the frame-rate lists and the extra-stream resolutions of the
    // current channel to what the device's capacity leaves it.
    void rebalanceCapacity();

    // What the capacity check computes from the record before it touches a
    // widget.
    struct CapacityPlan
    {
        int64_t remaining = 0; // T minus the other local channels' use
        int32_t budget = 0; // remaining, or the channel's cap when smaller
        int extraCeiling = -1; // largest extra resolution the channel allows
        uint32_t listMask = 0; // extra resolutions that may be listed
        int32_t ownUse = 0; // main stream's use of the budget
        int mainResolution = -1, mainFrameRate = 0; // after limitByCapacity
        int32_t extraBudget = 0;
        int extraResolution = -1, extraFrameRate = 0; // after limitByCapacity
    };
    // The plan for the block at `block` of channel `channel`; the extra
    // ceiling is applied to the block first (as the check does).
    static CapacityPlan planCapacity(char *record, int channel, int block, int standard);

    // ---- other operations ----
    void initResolutionTable(int standard);
    void setChildrenEnabled(bool enabled);
    void applyExtraStreamRules(bool on);
    void applyScale();

    // ---- state the tests and the container read ----
    char *record() const { return reinterpret_cast<char *>(m_record); }
    // Offset of the current settings block in the record; -1 before the
    // first answer.
    int blockOffset() const { return m_block; }
    int currentChannel() const { return m_channel; }
    int videoStandard() const { return m_standard; }
    bool isReady() const { return m_ready; }
    bool capacityCheckPending() const { return m_capacityPending; }
    const char *workingCopy() const { return m_workingCopy; }
    const int *mainRequest() const { return m_mainRequest; }
    const int *extraRequest() const { return m_extraRequest; }
    CMultiChannelConfig *remotePreviewDialog() const { return m_previewDialog; }
    QString resolutionName(int r) const;

Q_SIGNALS:
    void returnToMainPanel();
    void getCodeStearmValue(char *record, int channel, int stream, int *request);
    void getCodeStreamValueByFrameChanged(char *record, int channel, char *format, int stream, int *request);
    void updateConfigByChannelChanged(long login, int channel);

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onChannelNoChanged(int nIndex);
    void onUpdateQualifiedRate(int stream, char *rates);
    void onUpdateEncodeBitRateValue(int stream, char *rates, int value);
    void onChangeCurrentIndexCompressionMain(int index);
    void onChangeCurrentIndexSmartH264Main(int index);
    void onChangeCurrentIndexSmartH264Extra(int index);
    void onChangeCurrentIndexResolutionMain(int index);
    void onChangeCurrentIndexQualityMain(int index);
    void onChangeCurrentIndexFPSMain(int index);
    void onChangeCurrentIndexStreamCtrlMain(int index);
    void onChangeCurrentIndexCompressionExtra(int index);
    void onChangeCurrentIndexResolutionExtra(int index);
    void onChangeCurrentIndexQualityExtra(int index);
    void onChangeCurrentIndexFPSExtra(int index);
    void onChangeCurrentIndexStreamCtrlExtra(int index);
    void onExtraVideoCheckStateChanged(int state);
    void on_btnSet_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void fillFixedLists();
    void fillChannelBox(int channel, bool &stop);
    void fillStaticProfiles();
    void fillSmartBoxes();
    // The items of the smart boxes for main compression `m`.
    void addTwoBoxSmartItems(QComboBox *box, int m) const;
    void addOneBoxSmartItems(QComboBox *box, int m) const;
    void rebuildSmartBoxesForCompression(int m);
    void applyControlRule(int stream, int position);
    void applySmartChoice(int stream, int index);

    // Field access in the record and the current block.
    int32_t recordInt(int offset) const;
    void setRecordInt(int offset, int32_t value);
    uint8_t recordByte(int offset) const;
    void setRecordByte(int offset, uint8_t value);
    int halfOffset(int stream) const;
    int32_t blockInt(int stream, int field) const;
    void setBlockInt(int stream, int field, int32_t value);
    bool blockIsDigital() const;
    void mirrorCopy(int stream);
    // The table index of the (position+1)-th offered resolution, -1 when
    // there is none.
    int offeredResolution(int offerBase, int position) const;
    bool h265xAbility() const;

    void sendRequest(int stream);
    void sendFrameRateRequest(int stream);
    void writeH265Bytes(int compression);

    ENCODE_CONFIG_INFO *m_record = nullptr;
    char m_workingCopy[396] = {};
    int m_mainRequest[kRequestInts] = {};
    int m_extraRequest[kRequestInts] = {};

    QString m_resolutionNames[32];
    int32_t m_resolutionPixels[32] = {};
    uint32_t m_resolutionMasks[32] = {};
    QString m_compressionNames[9];
    QString m_audioNames[18];

    long m_pageLogin = -1;
    int m_requestedChannel = 0;
    int m_channel = -1;
    int m_digital = -1;
    int m_subBlock = 0;
    int m_block = -1;
    int m_standard = -1;
    bool m_ready = false;
    bool m_h265x = false;
    bool m_staticShown = false;
    bool m_capacityPending = false;
    bool m_firstExtraRequest = false;
    CMultiChannelConfig *m_previewDialog = nullptr;

    QGridLayout *m_grid = nullptr;
    QLabel *m_labelChannel = nullptr;
    QLabel *m_labelMain = nullptr;
    QLabel *m_labelExtra = nullptr;
    QLabel *m_labelCompression = nullptr;
    QLabel *m_labelResolution = nullptr;
    QLabel *m_labelQuality = nullptr;
    QLabel *m_labelFps = nullptr;
    QLabel *m_labelStreamCtrl = nullptr;
    QLabel *m_labelBitRate = nullptr;
    QLabel *m_labelIFrame = nullptr;
    QLabel *m_labelVideoAudio = nullptr;
    QLabel *m_labelStatic = nullptr;
    QLabel *m_labelSmart = nullptr;
    QLabel *m_labelRemote = nullptr;
    QLabel *m_labelAudioEncode = nullptr;
    QFrame *m_separator = nullptr;
    QHBoxLayout *m_mainChecks = nullptr;
    QHBoxLayout *m_extraChecks = nullptr;

    QComboBox *m_comboChannel = nullptr;
    QComboBox *m_compressionMain = nullptr;
    QComboBox *m_compressionExtra = nullptr;
    QComboBox *m_resolutionMain = nullptr;
    QComboBox *m_resolutionExtra = nullptr;
    QComboBox *m_qualityMain = nullptr;
    QComboBox *m_qualityExtra = nullptr;
    QComboBox *m_fpsMain = nullptr;
    QComboBox *m_fpsExtra = nullptr;
    QComboBox *m_streamCtrlMain = nullptr;
    QComboBox *m_streamCtrlExtra = nullptr;
    QComboBox *m_bitRateMain = nullptr;
    QComboBox *m_bitRateExtra = nullptr;
    QComboBox *m_iFrameMain = nullptr;
    QComboBox *m_iFrameExtra = nullptr;
    QCheckBox *m_videoMain = nullptr;
    QCheckBox *m_audioMain = nullptr;
    QCheckBox *m_videoExtra = nullptr;
    QCheckBox *m_audioExtra = nullptr;
    QComboBox *m_staticEncode = nullptr;
    QComboBox *m_smartMain = nullptr;
    QComboBox *m_smartExtra = nullptr;
    QPushButton *m_btnSet = nullptr;
    QComboBox *m_audioEncode = nullptr;
};
