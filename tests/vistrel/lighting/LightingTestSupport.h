// The lighting tests' set-up: the facade over the recording stand-in, a
// clock the lighting pages read that the test sets, and record helpers.
#pragma once

#include "lighting/LightingCodec.h"
#include "operations/OperationsTestSupport.h"
#include "ui/FancyMessageBox.h"

#include <QDateTime>

#include <cstring>
#include <vector>

// Gives the lighting tests a fixed start time and a clean toast, on top of the facade set-up it
// inherits. Set-up installs a clock function that reads the fixture's clock member, so a test
// moves time by assigning to it. Because that function holds a pointer to the fixture, tear-down
// must remove it before the fixture is gone. The static helpers turn records into bytes and back,
// and build a filled channel record.
class LightingTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        FancyMessageBox::destroyInstance(); // no toast of an earlier case
        clock = QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0));
        Lighting::setClock([this] { return clock; });
    }

    void TearDown() override
    {
        // Waits for outstanding work first, so that none of it runs while the clock and the toast
        // are being removed.
        CExportRecorder::WaitServed();
        Lighting::setClock({});
        FancyMessageBox::destroyInstance();
        OperationsTest::TearDown();
    }

    // Copies the whole object representation, padding and reserved bytes included, so T must be a
    // plain record.
    template <typename T> static std::vector<unsigned char> bytesOf(const T &record)
    {
        const auto *begin = reinterpret_cast<const unsigned char *>(&record);
        return std::vector<unsigned char>(begin, begin + sizeof record);
    }

    template <typename T> static T recordOf(const std::vector<unsigned char> &bytes)
    {
        T record {};
        // Bytes of any other length leave the record zeroed; a partial copy is not made.
        if (bytes.size() == sizeof record)
            std::memcpy(&record, bytes.data(), sizeof record);
        return record;
    }

    // Fills the fields with distinct values, so that a mixed-up field shows. Opening is 06:05 and
    // closing 19:30; the name, the units and the reserved bytes stay zero.
    static Tesra_EBM_Cfg channelRecord(int mode, int power, int protectTemp = 40)
    {
        Tesra_EBM_Cfg cfg {};
        cfg.mode = mode;
        cfg.power = power;
        cfg.protectTemp = protectTemp;
        cfg.illumSet = 300;
        cfg.gearA = 100;
        cfg.gearB = 75;
        cfg.gearC = 50;
        cfg.gearD = 20;
        cfg.openHour = 6;
        cfg.openMinute = 5;
        cfg.closeHour = 19;
        cfg.closeMinute = 30;
        return cfg;
    }

    static QString lastToast() { return FancyMessageBox::instance()->text(); }

    QDateTime clock;
};
