#include "KB2ActionData.h"

// Bodies follow in the next commits.
#pragma GCC diagnostic ignored "-Wunused-parameter"

KB2ActionData::KB2ActionData() = default;
KB2ActionData::~KB2ActionData() = default;

void KB2ActionData::addBoardKeyBase(uint16_t keyValue, int layer, uint16_t assignedValue)
{}

void KB2ActionData::addBoardKeyTouch(uint16_t keyValue, int workMode, int unused)
{}

void KB2ActionData::storeLayout(const QVariant &layout)
{}

void KB2ActionData::storeBoardRecord(const QVariant &record)
{}

void KB2ActionData::clearOriginalKeyRows()
{}

void KB2ActionData::addOriginalKeyRow(int row, const QList<int> &keyBytes)
{}

void KB2ActionData::addBoardDKS(uint16_t keyValue, const std::array<uint8_t, 4> &bindKeys,
                     const std::array<uint8_t, 4> &actions, uint16_t travel)
{}

void KB2ActionData::addBoardMPT(uint16_t keyValue, const std::array<uint8_t, 3> &bindKeys,
                     const std::array<uint16_t, 3> &travels)
{}

void KB2ActionData::addBoardMT(uint16_t keyValue, uint8_t holdKey, uint8_t tapKey, uint8_t time)
{}

void KB2ActionData::addBoardTGL(uint16_t keyValue, uint8_t toggleKey, uint8_t time)
{}

void KB2ActionData::addBoardEND(uint16_t keyValue, uint8_t pairKey)
{}

void KB2ActionData::addBoardMacro(uint16_t keyValue)
{}

void KB2ActionData::publishBoardLayout()
{}

uint32_t KB2ActionData::boardId() const
{ return {}; }

STU_BoardInfo2 KB2ActionData::boardInfo() const
{ return {}; }

QVariant KB2ActionData::layoutVariant() const
{ return {}; }

QVariant KB2ActionData::boardRecord(int type) const
{ return {}; }

int KB2ActionData::macroCount() const
{ return {}; }

int KB2ActionData::keyIdOfCode(uint16_t keyValue) const
{ return {}; }

QMap<int, QList<int>> KB2ActionData::originalKeyValueMap() const
{ return {}; }

void KB2ActionData::setBoardKeyParams(const QList<KeyParamCmd> &params)
{}

void KB2ActionData::setBoardQuickTouch(const MapKB2DockerDB &selection)
{}

void KB2ActionData::setLayerKey(int layer, int keyId, int assignedKeyId)
{}

void KB2ActionData::setLayerKeys(const Slots &layers, const Slots &keyIds, const Slots &assignedKeyIds)
{}

void KB2ActionData::setBoardLayerKeys(int layer, const QVariantMap &keys)
{}

void KB2ActionData::clearAdvancedKey(int keyId, int bindType)
{}

void KB2ActionData::setBoardDKS(const DKSInfo &info)
{}

void KB2ActionData::setBoardMPT(const MPTInfo &info)
{}

void KB2ActionData::setBoardMT(const MTInfo &info)
{}

void KB2ActionData::setBoardTGL(const TGLInfo &info)
{}

void KB2ActionData::setBoardEND(const ENDInfo &info)
{}

void KB2ActionData::setBoardSOCD(const SOCDInfo &info)
{}

void KB2ActionData::setBoardRS(const RSInfo &info)
{}

void KB2ActionData::setBoardMacro(const MACROInfo &info)
{}

void KB2ActionData::setGlobalKeyTouch(quint16 travel)
{}

void KB2ActionData::setDeadSpacePress(quint16 deadZone)
{}

void KB2ActionData::setDeadSpaceRelease(quint16 deadZone)
{}

void KB2ActionData::setBoardSensitivity(quint16 travel, quint16 pressDeadZone, quint16 releaseDeadZone,
                             bool superResponse)
{}

void KB2ActionData::setBoardLighting(int mode, int brightness, int speed, bool direction, int sleepMinutes)
{}

void KB2ActionData::setRgbMode(int effect)
{}

void KB2ActionData::setRgbColor(int colorIndex)
{}

void KB2ActionData::setRgbEnable(bool on)
{}

void KB2ActionData::setRgbDirection(bool forward)
{}

void KB2ActionData::setSuperVelocity(bool on)
{}

void KB2ActionData::setRgbLuminance(int brightness)
{}

void KB2ActionData::setRgbSpeed(int speed)
{}

void KB2ActionData::setRgbSleep(int minutes)
{}

void KB2ActionData::setRgbColors(const QList<QList<int>> &colors)
{}

void KB2ActionData::setKeyRgb(int keyId, int red, int green, int blue)
{}

void KB2ActionData::setKeyRgbs(const Slots &keyIds, const Slots &red, const Slots &green, const Slots &blue)
{}
