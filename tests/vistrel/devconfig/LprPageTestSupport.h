// Set-up of the plate configuration pages' tests: the facade over the
// recording stand-in, toasts read from the notice box, and the served
// answers raised and delivered before a test looks.
#pragma once

#include "operations/OperationsTestSupport.h"
#include "ui/FancyMessageBox.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

class LprPageTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        FancyMessageBox::destroyInstance();
    }
    void TearDown() override
    {
        CExportRecorder::WaitServed();
        FancyMessageBox::destroyInstance();
        OperationsTest::TearDown();
    }

    template <typename Record> static std::vector<unsigned char> bytesOf(const Record &record)
    {
        const auto *b = reinterpret_cast<const unsigned char *>(&record);
        return std::vector<unsigned char>(b, b + sizeof record);
    }
    // Waits for the served answers and delivers them.
    static void settle()
    {
        CExportRecorder::WaitServed();
        QCoreApplication::processEvents();
    }
    // The last notice shown; empty when none was.
    static QString toast() { return FancyMessageBox::instance()->text(); }
    static void clearToast() { FancyMessageBox::destroyInstance(); }
};
