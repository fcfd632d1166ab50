/*
 * Checks the key record and the binding records that belong to it. The first tests build a KeyInfo
 * from a type number and look at its name and defaults, then show that a copy shares no visible
 * state with its source. The last one passes the binding records through QVariant, where the type
 * held by the variant is what tells one kind of binding from another.
 */
#include "KeyInfo.h"
#include "KeyType.h"
#include "ResetEachCase.h"

#include <QtTest>

class tst_KeyInfo : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the test functions, so the name map is set up before constructedFromType
    // expects names such as "Esc" for type 0 and "Fn" for type 81.
    void initTestCase() { initKeyNameMap(); }
    void constructedFromType();
    void unlabelledType();
    void copiesAreIndependent();
    void recordsTravelInVariants();
};

void tst_KeyInfo::constructedFromType()
{
    const KeyInfo info(0);
    QCOMPARE(info.firstType, 0);
    QCOMPARE(info.keyType, 0);
    QCOMPARE(info.keyName, QStringLiteral("Esc"));
    QCOMPARE(info.keyColor, QColor(245, 247, 250, 255));
    QCOMPARE(info.keyTouchDis, 1.5);
    QVERIFY(!info.isTouchDisSet);
    QVERIFY(!info.isQuickTouch);
    QCOMPARE(info.bindType, int(BindNone));
    QCOMPARE(info.dksInfo.key, -1);
    QCOMPARE(info.mptInfo.key, -1);
    QCOMPARE(info.mtInfo.delay, 200);
    QCOMPARE(info.mtInfo.pressType, -1);
    QCOMPARE(info.mtInfo.clickType, -1);
    QCOMPARE(info.tglInfo.switchType, -1);
    QCOMPARE(info.endInfo.switchType, -1);
    QCOMPARE(info.socdInfo.switchType, -1);
    QCOMPARE(info.rsInfo.switchType, -1);
    QVERIFY(info.macroInfo.macroKeys.isEmpty());

    const KeyInfo fn(81);
    QCOMPARE(fn.keyName, QStringLiteral("Fn"));
    // A default-constructed record has no name but the same "no binding" state as one built from a
    // type.
    QCOMPARE(KeyInfo().keyName, QString());
    QCOMPARE(KeyInfo().bindType, int(BindNone));
}

void tst_KeyInfo::unlabelledType()
{
    // A type without a label still keeps its number; the missing name shows as an empty string,
    // not as a failure.
    const KeyInfo info(104);
    QCOMPARE(info.firstType, 104);
    QVERIFY(info.keyName.isEmpty());
}

void tst_KeyInfo::copiesAreIndependent()
{
    KeyInfo original(35);
    original.bindType = BindMACRO;
    original.macroInfo.macroName = QStringLiteral("m1");
    original.macroInfo.macroKeys = {{true, QStringLiteral("W"), 10}, {false, QStringLiteral("W"), 0}};

    KeyInfo copy = original;
    QCOMPARE(copy.macroInfo.macroKeys.size(), 2);
    QCOMPARE(copy.macroInfo.macroKeys.at(0).keyName, QStringLiteral("W"));
    // Writing through the non-const operator[] makes the copy's list detach first. The original
    // must therefore still hold two steps, with "W" and a delay of 10 in the first.
    copy.macroInfo.macroKeys[0].keyName = QStringLiteral("A");
    copy.macroInfo.macroKeys.removeLast();

    QCOMPARE(original.macroInfo.macroKeys.size(), 2);
    QCOMPARE(original.macroInfo.macroKeys.at(0).keyName, QStringLiteral("W"));
    QCOMPARE(original.macroInfo.macroKeys.at(0).delay, 10);
}

void tst_KeyInfo::recordsTravelInVariants()
{
    const QVariantList records = {
        QVariant::fromValue(DKSInfo()), QVariant::fromValue(MTInfo()),    QVariant::fromValue(TGLInfo()),
        QVariant::fromValue(MPTInfo()), QVariant::fromValue(ENDInfo()),   QVariant::fromValue(SOCDInfo()),
        QVariant::fromValue(RSInfo()),  QVariant::fromValue(MACROInfo()),
    };
    const QStringList names = {"DKSInfo", "MTInfo",   "TGLInfo", "MPTInfo",
                               "ENDInfo", "SOCDInfo", "RSInfo",  "MACROInfo"};
    QSet<int> ids;
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(QString::fromLatin1(records.at(i).typeName()), names.at(i));
        // QMetaType::type returns UnknownType for a name that was not registered, so this fails if
        // a record can be stored in a variant but not be found by its name.
        QCOMPARE(QMetaType::type(qPrintable(names.at(i))), records.at(i).userType());
        ids.insert(records.at(i).userType());
    }
    // A set drops duplicates, so eight ids for eight records means that no two record types share
    // one.
    QCOMPARE(ids.size(), records.size());
    // Index 2 holds a TGLInfo. It must not pass for an MTInfo, or code that picks the binding kind
    // by trying conversions would take the wrong branch.
    QVERIFY(!records.at(2).canConvert<MTInfo>());

    MTInfo mt;
    mt.key = 51;
    mt.pressType = 63;
    mt.clickType = 52;
    const QVariant v = QVariant::fromValue(mt);
    QCOMPARE(v.value<MTInfo>().clickType, 52);
    QCOMPARE(v.value<MTInfo>().key, 51);

    const QList<MACRO_Key> steps = {{true, QStringLiteral("Esc"), 5}};
    const QVariant stepsVariant = QVariant::fromValue(steps);
    QCOMPARE(QString::fromLatin1(stepsVariant.typeName()), QStringLiteral("QList<MACRO_Key>"));
    QCOMPARE(stepsVariant.value<QList<MACRO_Key>>().at(0).delay, 5);
    // The element type needs a registration of its own besides that of the list.
    QVERIFY(QMetaType::type("MACRO_Key") != QMetaType::UnknownType);
}

TANDRY_TEST_GUILESS_MAIN(tst_KeyInfo)
#include "tst_keyinfo.moc"
