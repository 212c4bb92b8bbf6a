// Shared set-up of the recorded-media tests: a simulator with one device whose
// recordings end at a fixed time, the SDK initialised and logged in, and the
// small helpers every test needs (times, conditions, waiting for callbacks).
//
// Channel 0: 600 s files over two days and a half (the default H.264 main
// stream). Channel 1: 4 s files of 320x240 at 10 frames a second with a key
// frame every second, A-law audio, sub-stream recordings too. Channel 2: the
// same as channel 1 in H.265 without audio.
#pragma once

#include "CDevsimFixture.h"
#include "Ravok.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Records what a position callback reports.
class CPositionRecorder
{
public:
    struct Call
    {
        int handle;
        unsigned int total;
        unsigned int done;
        std::chrono::steady_clock::time_point at;
    };

    static void Callback(int handle, unsigned int total, unsigned int done, intptr_t user);
    intptr_t User() { return reinterpret_cast<intptr_t>(this); }

    std::vector<Call> Calls();
    // Waits for the last report, RAVOK_POS_END.
    bool WaitForEnd(std::chrono::milliseconds timeout);
    bool Ended();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

class CRecordsTestBase : public ::testing::Test
{
protected:
    static constexpr const char *kPassword = "rec-pw";
    static constexpr const char *kUpgradeVersion = "V2.0.0.0.00001.0.0";

    static QJsonObject SimConfig();

    void SetUp() override;
    void TearDown() override;

    int Login(Ravok_DeviceInfo *info = nullptr, int connectType = RAVOK_CONNECT_TCP);

public:
    // Times as the device's local fields, from "yyyy-MM-dd hh:mm:ss".
    static Ravok_SearchTime SearchTime(const char *text);
    static Ravok_Time DeviceTime(const char *text);
    static std::string Text(const Ravok_Time &time);
    static Ravok_FindCondition Condition(int channel, const char *begin, const char *end, int fileType = 0);

protected:
    // Every file of a span, page by page as the adapter asks: a page of
    // exactly RAVOK_FIND_PAGE entries goes on from the end of its last entry.
    std::vector<Ravok_FileEntry> FindAll(
        int login, Ravok_FindCondition condition, std::vector<int> *pageSizes = nullptr);
    // The device's own catalogue of the same span and file type ("recordings").
    QJsonArray Catalogue(int channel, const char *begin, const char *end, int fileType = 0, const QString &text = {},
        const QString &extension = {}, int stream = 0);

    // The journal entries of one kind, waiting until at least `count` are there.
    QJsonArray WaitForJournal(const std::string &kind, int count, std::chrono::milliseconds timeout);
    static bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);
    static std::string Sha256(const std::vector<uint8_t> &bytes);
    // Decodes a JPEG picture with libavcodec; false when it does not decode.
    static bool DecodeJpeg(const uint8_t *data, size_t size, int &width, int &height);
    static std::vector<uint8_t> ReadFile(const std::string &path);

    CDevsimFixture m_sim;
    int m_login = 0;
};
