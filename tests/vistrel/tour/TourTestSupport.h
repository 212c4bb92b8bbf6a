// The tour pages against the real library's stores: a fresh application
// folder, the administrator logged in, the toast's last text, a tour runner
// whose state the test sets, and helpers that store groups and projects.
#pragma once

#include "core/ITourRunner.h"
#include "core/RecordText.h"
#include "devices/dialogs/DialogTestSupport.h"

#include <atomic>
#include <cstring>
#include <memory>

class CFakeTourRunner : public ITourRunner
{
public:
    void start(int, int) override { running = true; }
    void stop(bool) override { running = false; }
    bool isRunning() const override { return running; }

    std::atomic<bool> running { false };
};

class TourPageTest : public DeviceDialogTest
{
protected:
    void SetUp() override
    {
        DeviceDialogTest::SetUp();
        runner = std::make_shared<CFakeTourRunner>();
        facade->setTourRunner(runner);
    }

    int AddGroup(const QString &name)
    {
        Tesra_TourGroupInfo group;
        std::memset(&group, 0, sizeof group);
        RecordText::copy(group.Name, sizeof group.Name, name);
        EXPECT_EQ(facade->appendTourGroup(&group), 1);
        return group.ID;
    }

    // A project of the group with one window on device 1, channel 0.
    int AddProject(int group, const QString &name, int windows = 4)
    {
        Tesra_ProjectInfo project;
        std::memset(&project, 0, sizeof project);
        project.GroupID = group;
        project.StayTime = 20;
        project.WindowMode = windows;
        project.Wnd[0].Valid = 1;
        project.Wnd[0].DeviceID = 1;
        RecordText::copy(project.Name, sizeof project.Name, name);
        EXPECT_EQ(facade->appendTourProject(&project), 1);
        return project.TourIndex;
    }

    QString GroupName(int group)
    {
        Tesra_TourGroupInfo info;
        std::memset(&info, 0, sizeof info);
        if (facade->getTourGroup(group, &info) <= 0)
            return QString();
        return RecordText::text(info.Name, sizeof info.Name);
    }

    std::shared_ptr<CFakeTourRunner> runner;
};
