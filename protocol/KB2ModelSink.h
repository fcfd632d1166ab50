#pragma once

#include "KB2Change.h"
#include "KB2Records.h"

#include <QVariant>

// Where the device model's records and maps go: the record a setter built,
// on its way to the keyboard, and the maps a read-out publishes. The device
// worker is the model's sink (it queues and signals); tests and tools give
// the model one that records or drops. Called without the model's lock.
class KB2ModelSink
{
public:
    // Hands one device record (in a QVariant) to the keyboard, as part of a
    // change (0: none). The sink answers with KB2ActionData::settleRequest.
    virtual void commitBoardData(const QVariant &record, KB2ChangeId change) = 0;
    // Asks the keyboard for one record (a KB2RequestType that reads it back)
    // before an edit of it can be sent. A per-key read (KB2ReqKeyParams)
    // names its keys and parameter in `keys` (STU_BoardFromKey).
    virtual void readBoardRecord(int requestType, KB2ChangeId change, const QVariant &keys = {}) = 0;
    // MapKB2DockerDB.
    virtual void publishLayoutDB(const QVariant &touchMap) = 0;
    // MapKB2DockerKey.
    virtual void publishLayoutKey(const QVariant &layerMap) = 0;
    // Actuation travel, rapid-trigger press and release distances (um),
    // indexed by cell.
    virtual void publishLayoutDis(const KB2Plane16 &travel, const KB2Plane16 &press,
                                  const KB2Plane16 &release) = 0;
    // One of the eight advanced-key maps (MapKB2DockerTDKS ... MACRO).
    virtual void publishAdvancedKey(const QVariant &bindMap) = 0;

protected:
    ~KB2ModelSink() = default;
};
