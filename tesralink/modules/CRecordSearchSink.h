// Where the record searches of the playback module report: the adapter's
// result callback finds the module's parent through the search's user value,
// turns every found entry into a Tesra_RecordInfo for MSG_PB_RECORD_SEARCH, keeps
// a copy of every page in the session cache and reports a search's end.
//
// Searches may report after the module has gone (an adapter search still
// running at shut-down): the module closes its sink first, which waits for
// reports under way and drops every later one.
#pragma once

#include "adapters/ISocketInterFace.h"

#include <memory>
#include <shared_mutex>

class CProcessBase;
struct RecordQueryItem;
struct Tesra_RecordInfo;

class CRecordSearchSink
{
public:
    // The user value of one search.
    struct User
    {
        std::shared_ptr<CRecordSearchSink> sink;
        // A search on an adapter thread: the callback frees the value with
        // the search's final status (a negative count). Deferred searches are
        // freed by the query thread after the search.
        bool freedByCallback = false;
        // Pages were reported: an empty page without entries after them is
        // no end, the adapter's final status follows.
        bool delivered = false;
    };

    explicit CRecordSearchSink(CProcessBase *parent);

    // No report is handled after this returns.
    void Close();

    // The adapter's result callback (device id, entries, count or status, user).
    static void RecordQueryCallback(int deviceId, const void *entries, int count, void *user);
    static ::RecordQueryCallback Callback() { return &CRecordSearchSink::RecordQueryCallback; }

    // A found entry as the host gets it: local date and time turned into seconds since 1970.
    static void ToRecordInfo(int deviceId, const RecordQueryItem &entry, Tesra_RecordInfo *record);

private:
    void OnResult(int deviceId, const RecordQueryItem *entries, int count);
    void Send(int deviceId, int channel, int result, const Tesra_RecordInfo *record);

    std::shared_mutex m_lock;
    bool m_open = true;
    CProcessBase *const m_parent;
};
