// The media encode page in the configuration window, opened on an encode
// record built from the simulator's factory profile: a device bound at a
// channel, the "Encode Config" page shown, its read answered. The page's
// bit-rate requests are logged with copies of what they carried, and
// bit-rate answers go in through the facade as the library raises them.
#pragma once

#include "ConfigFrameTestSupport.h"

#include "SetvaneEncodeProfile.h"
#include "devconfig/encode/CEncodeConfig.h"
#include "devconfig/encode/CEncodeMediaConfig.h"
#include "devconfig/encode/EncodeRecord.h"

#include <QComboBox>
#include <QStringList>

#include <array>
#include <initializer_list>

// The factory record: 4 local channels (and 4 digital ones), PAL, main
// 1080P and extra D1 at 25 fps on every channel, capacity exactly that.
inline QByteArray encodeProfile(bool digital = false)
{
    const std::vector<char> r = setvane::EncodeProfile::Build(digital);
    return QByteArray(r.data(), qsizetype(r.size()));
}

// A bit-rate list as the library sends it (32-bit integers, zero-padded).
inline QByteArray rateList(std::initializer_list<int32_t> rates)
{
    QByteArray list(128, '\0');
    int i = 0;
    for (int32_t r : rates)
        EncodeRecord::writeInt(list.data(), 4 * i++, r);
    return list;
}

inline QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

struct EncodeRequest
{
    int stream = -1;
    int channel = -1;
    bool frameChange = false;
    std::array<int, 32> array {};
    QByteArray format; // the previous stream format of a frame-rate request
};

class EncodePageTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // Binds a new device of the given kind at a channel with the given
    // abilities, shows the encode page and answers its read.
    void open(const QByteArray &record, int channel = 0, int analog = 4, int digital = 0,
        std::initializer_list<int> abilities = {}, int deviceType = 0)
    {
        ++login;
        device(int(login), deviceType, 0, analog, digital);
        pick(login, channel);
        QByteArray flags(Tesra_DeviceAbility::kSize, '\0');
        for (int k : abilities)
            flags[k] = 1;
        ASSERT_TRUE(answerLast(0, flags));
        window->onFunctionSelected(18);
        auto *container = qobject_cast<CEncodeConfig *>(window->pageOf(18));
        ASSERT_NE(container, nullptr);
        page = container->mediaPage();
        ASSERT_NE(page, nullptr);
        logRequests();
        ASSERT_TRUE(answerLast(EncodeRecord::kConfigId, record));
    }

    // The page's record as it stands.
    QByteArray record() const { return QByteArray(page->record(), EncodeRecord::kLength); }
    int32_t field(int offset) const { return EncodeRecord::readInt(page->record(), offset); }
    int32_t blockField(int stream, int offset) const
    {
        return field(page->blockOffset() + (stream == 0 ? 0 : EncodeRecord::kExtraHalf) + offset);
    }

    // A bit-rate answer of the library for a stream.
    void answerRates(int stream, std::initializer_list<int32_t> rates, int value)
    {
        Q_EMIT facade->deviceConfigGetEncodeBitRateValue(login, 0, stream, rateList(rates), value);
        QApplication::processEvents();
    }
    void answerQualified(int stream, std::initializer_list<int32_t> rates)
    {
        Q_EMIT facade->getQualifiedRate(login, 0, stream, rateList(rates));
        QApplication::processEvents();
    }

    template <typename T> T *child(const char *name) const
    {
        T *widget = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox *box(const char *name) const { return child<QComboBox>(name); }
    // Chooses the item of that text in a box, as the operator would.
    void choose(const char *name, const QString &text)
    {
        QComboBox *b = box(name);
        const int i = b->findText(text);
        ASSERT_GE(i, 0) << name << " has no " << text.toStdString();
        b->setCurrentIndex(i);
    }

    std::vector<EncodeRequest> requests;
    CEncodeMediaConfig *page = nullptr;
    long login = 0;

private:
    void logRequests()
    {
        if (logging)
            return;
        logging = true;
        QObject::connect(
            page, &CEncodeMediaConfig::getCodeStearmValue, page, [this](char *, int channel, int stream, int *array) {
                EncodeRequest r;
                r.stream = stream;
                r.channel = channel;
                std::copy(array, array + 32, r.array.begin());
                requests.push_back(r);
            });
        QObject::connect(page, &CEncodeMediaConfig::getCodeStreamValueByFrameChanged, page,
            [this](char *, int channel, char *format, int stream, int *array) {
                EncodeRequest r;
                r.stream = stream;
                r.channel = channel;
                r.frameChange = true;
                std::copy(array, array + 32, r.array.begin());
                r.format = QByteArray(format, EncodeRecord::kFormatSize);
                requests.push_back(r);
            });
    }
    bool logging = false;
};
