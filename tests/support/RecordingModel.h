#pragma once

#include "KB2ActionData.h"
#include "KB2Request.h"

#include <QList>
#include <QVariant>

#include <thread>
#include <tuple>

// A device data model that keeps what it would hand to the keyboard: every
// committed record and every published map, and whether the model's lock was
// held at that moment. Tests of the model and of the widgets that call its
// setters read the records back here.

// (device index, parameter, value) of a per-key parameter entry.
using Entry = std::tuple<int, int, int>;
const Entry kFill{0xFF, 0xFF, 0xFF};

inline QList<Entry> keyEntries(const QVariant &record)
{
    const auto r = record.value<STU_BoardFromKey>();
    QList<Entry> entries;
    for (size_t i = 0; i < size_t(STU_BoardFromKey::kEntries); ++i)
        entries.append({r.key[i], r.param[i], r.value[i]});
    return entries;
}

// The given entries, then filler up to 14.
inline QList<Entry> filled(QList<Entry> entries)
{
    while (entries.size() < STU_BoardFromKey::kEntries)
        entries.append(kFill);
    return entries;
}

// Records what the model hands on, and whether the model's lock was held
// at that moment: the model is its own sink.
class RecordingModel
    : public KB2ModelSink
    , public KB2ActionData
{
public:
    // A keyboard read out: sensitivity, lighting, the key modes and the
    // travel precision are its own (the defaults).
    RecordingModel()
        : KB2ActionData(this)
    {
        for (int type : {KB2ReqSensitivity, KB2ReqLighting, KB2ReqKeyParams, KB2ReqQueryPrecision})
            markRecordRead(type);
    }

    enum Kind {
        LayoutDB,
        LayoutKey,
        LayoutDis,
        AdvancedKey
    };
    struct Publication {
        Kind kind;
        QVariant data;
    };

    QList<QVariant> commits;
    // The change of each commit, and the reads asked for (request type).
    QList<KB2ChangeId> commitChanges;
    QList<int> reads;
    // The keys each per-key read names (invalid for a whole record), and
    // the changes of the per-key reads a change waits for.
    QList<QVariant> readKeys;
    QList<KB2ChangeId> changeReads;
    int settled = 0;
    QList<Publication> publications;
    std::array<KB2Plane16, 3> dis{};
    int lockedCalls = 0;

    void commitBoardData(const QVariant &record, KB2ChangeId change) override
    {
        noteLock();
        commits.append(record);
        commitChanges.append(change);
    }
    void readBoardRecord(int requestType, KB2ChangeId change, const QVariant &keys = {}) override
    {
        reads.append(requestType);
        readKeys.append(keys);
        if (change != 0 && requestType == KB2ReqKeyParams)
            changeReads.append(change);
    }

    // Forgets the commits so far, answered or not.
    void forgetCommits()
    {
        commits.clear();
        commitChanges.clear();
        settled = 0;
    }

    // The keyboard answers every commit not answered yet so (at most
    // `count` of them; -1: also those the answers bring out); a silent one
    // leaves the reads of the keys that follow unanswered too.
    void answerCommits(KB2ChangeResult::Outcome outcome = KB2ChangeResult::Acknowledged, int count = -1)
    {
        const int end = count < 0 ? -1 : settled + count;
        while (settled < commits.size() && (end < 0 || settled < end)) {
            const int i = settled++;
            const int type = requestTypeOf(commits.at(i));
            settleRequest(type, true, commitChanges.at(i), outcome,
                          type == KB2ReqKeyParams || type == KB2ReqMacro ? commits.at(i) : QVariant());
        }
        while (outcome == KB2ChangeResult::NoReply && !changeReads.isEmpty())
            settleRequest(KB2ReqKeyParams, false, changeReads.takeFirst(), KB2ChangeResult::NoReply);
    }
    // The keyboard answers the read of a record asked for: `record` (or
    // nothing when invalid).
    void answerRead(int requestType, const QVariant &record)
    {
        reads.removeOne(requestType);
        if (record.isValid()) {
            storeBoardRecord(record);
            markRecordRead(requestType);
        }
        settleRequest(requestType, false, 0,
                      record.isValid() ? KB2ChangeResult::Acknowledged : KB2ChangeResult::NoReply);
    }
    static int requestTypeOf(const QVariant &record)
    {
        if (record.userType() == qMetaTypeId<STU_BoardFromDB>())
            return KB2ReqSensitivity;
        if (record.userType() == qMetaTypeId<STU_BoardFromPRGB>())
            return KB2ReqLighting;
        if (record.userType() == qMetaTypeId<STU_BoardFromMACRO>())
            return KB2ReqMacro;
        return KB2ReqKeyParams;
    }
    void publishLayoutDB(const QVariant &map) override { publish(LayoutDB, map); }
    void publishLayoutKey(const QVariant &map) override { publish(LayoutKey, map); }
    void publishLayoutDis(const KB2Plane16 &t, const KB2Plane16 &p, const KB2Plane16 &r) override
    {
        dis = {t, p, r};
        publish(LayoutDis, {});
    }
    void publishAdvancedKey(const QVariant &map) override { publish(AdvancedKey, map); }

    std::mutex &lock() { return dataMutex(); }

    template<typename T>
    QList<T> committed() const
    {
        QList<T> out;
        for (const QVariant &v : commits) {
            if (v.userType() == qMetaTypeId<T>())
                out.append(v.value<T>());
        }
        return out;
    }

    QList<QVariant> advancedMaps() const
    {
        QList<QVariant> out;
        for (const Publication &p : publications) {
            if (p.kind == AdvancedKey)
                out.append(p.data);
        }
        return out;
    }

    template<typename Map>
    Map advancedMap() const
    {
        for (const QVariant &v : advancedMaps()) {
            if (v.userType() == qMetaTypeId<Map>())
                return v.value<Map>();
        }
        return {};
    }

private:
    void publish(Kind kind, const QVariant &data)
    {
        noteLock();
        publications.append({kind, data});
    }

    // A non-recursive mutex refuses tryLock while anyone holds it.
    // Tried from another thread: a std::mutex may not be tried by its owner.
    void noteLock()
    {
        bool free = false;
        std::thread([&] {
            free = dataMutex().try_lock();
            if (free)
                dataMutex().unlock();
        }).join();
        if (!free)
            ++lockedCalls;
    }
};
