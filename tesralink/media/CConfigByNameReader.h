// Configuration by name: the configuration library asks for some records by
// an index into a fixed table of 31 names; the reader asks the device for
// the name and copies its JSON answer into the record the index stands for
// (ConfigRecords.h). Index 22 fills the ability record, index 23 the
// car-shape detection record.
//
// Results: 1 filled (100 for index 22), 1 for an index that asks nothing
// (record untouched), the SDK's own result when the read failed, minus the
// device's "Ret" when it refused (index 7: "Ret" itself), -1 for an answer
// that is not JSON, has no "Ret" where one is needed or carries a member of
// the wrong kind, and for an index outside 0 to 30 or an index-24 AlarmKind
// outside 0 to 5.
#pragma once

#include <functional>

extern const char kConfigNameTable[31][120];

class CConfigByNameReader
{
public:
    static constexpr int kNameCount = 31;
    static constexpr int kAnswerSize = 65536;

    // One JSON read of the device SDK: by name (withId false) or by name and
    // command id; 1 on success with the answer text in `answer`.
    using JsonRead = std::function<int(
        const char *name, bool withId, int commandId, int channel, char *answer, int capacity, int *length, int wait)>;

    // `channelCount`: the entries the record holds for index 0 on channel -1
    // (the device's channels).
    static int Read(int index, int channel, void *record, int channelCount, const JsonRead &read);
};
