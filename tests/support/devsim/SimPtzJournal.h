// Checks the PTZ commands a simulated device journalled ("ptz" entries of
// CDevsimFixture::Received) against what a test sent, in order.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

struct SimPtzEntry
{
    const char *form; // "simple", "values" or "extended"
    int channel;
    int command;
    QJsonArray values;
    int stop;
};

inline void ExpectPtzJournal(const QJsonArray &journal, const std::vector<SimPtzEntry> &expected)
{
    ASSERT_GE(journal.size(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "ptz entry " << i);
        const QJsonObject entry = journal[static_cast<int>(i)].toObject();
        EXPECT_EQ(entry.value("form").toString(), expected[i].form);
        EXPECT_EQ(entry.value("channel").toInt(), expected[i].channel);
        EXPECT_EQ(entry.value("command").toInt(), expected[i].command);
        EXPECT_EQ(entry.value("values").toArray(), expected[i].values);
        EXPECT_EQ(entry.value("stop").toInt(), expected[i].stop);
    }
}
