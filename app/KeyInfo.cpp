/*
 * Builds a key whose assigned type and label start as its own.
 */
#include "KeyInfo.h"

#include "KeyType.h"

KeyInfo::KeyInfo(int type)
    : firstType(type)
    , keyType(type)
    , keyName(getKeyName(type))
{
}
