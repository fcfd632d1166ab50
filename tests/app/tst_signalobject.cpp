/*
 * Checks what users of SignalObject can count on: one shared object however many threads ask for
 * it first, a fixed list of signals in a fixed order, and handlers that run before the emit
 * returns. The cases that emit use a SignalObject of their own on the stack, so their connections
 * never touch the shared one. The last case emits from the wrong thread and expects that to be
 * reported.
 */
#include "ResetEachCase.h"
#include "SignalObject.h"

#include "OffThreadCall.h"

#include <QtTest>

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

class tst_SignalObject : public QObject
{
    Q_OBJECT

private slots:
    void concurrentFirstCallsShareOneObject();
    void signalsInOrder();
    void handlersRunInsideTheEmitInOrder();
    void emitFromAnotherThreadAsserts();
};

void tst_SignalObject::concurrentFirstCallsShareOneObject()
{
    // The threads spin on this flag until the last one has been created. Without it the first
    // thread could be done with instance() before the others exist, and the first calls would not
    // compete.
    constexpr int threadCount = 8;
    std::atomic<bool> go{false};
    SignalObject *seen[threadCount] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&go, &seen, i] {
            while (!go.load())
                std::this_thread::yield();
            // Each thread writes only its own slot, so the array needs no lock; the joins below
            // make the writes visible to the test thread.
            seen[i] = SignalObject::instance();
        });
    }
    go.store(true);
    for (std::thread &thread : threads)
        thread.join();
    for (SignalObject *object : seen)
        QCOMPARE(object, seen[0]);
    // The loop above would also pass if every slot were null, so one slot is checked for an
    // object.
    QVERIFY(seen[0]);
    QCOMPARE(SignalObject::instance(), seen[0]);
    // Created on a worker thread, yet it lives on the application's thread.
    QCOMPARE(seen[0]->thread(), QCoreApplication::instance()->thread());
}

void tst_SignalObject::signalsInOrder()
{
    // Moc numbers signals in the order of their declaration, so this list must follow the header's
    // order. The texts are normalized signatures, without spaces or parameter names, and the odd
    // spellings are part of them.
    const QStringList expected = {
        "sigFnLayerBtnVisible(bool)",
        "sigKeyConfigPage(int)",
        "sigKeyBoardUpdate()",
        "sigCheckRGBBtn()",
        "sigKeyOptional(bool)",
        "sigModifyChoosedKeyTouch(double)",
        "sigOpenQuickTouchMode()",
        "sigCloseQuickTouchMode()",
        "sigUpdateChooseKeyQuickTouchDis(double,double)",
        "sigUpdateOherKeyTouch()",
        "sigResetAllKeyTouchDis()",
        "sigGetTouchDisSetKeyTexts(QString)",
        "sigShowTouchDisKeyBorder(bool)",
        "sigShowQuickTouchKeyBorder(bool)",
        "sigSetQuickTouchKeyChoosed()",
        "sigSetChoosedKeyQuickTouck()",
        "sigChooseAllKey(bool)",
        "sigChooseASDWKey()",
        "sigHasKeyCheck(int)",
        "sigHasKeyCancelCheck(int)",
        "sigUpdateSignalSliderValue(double)",
        "sigUpdateQuickSliderValue(double,double)",
        "sigStopKeyTest()",
        "sigStopAdjusting()",
        "sigResetKeyText()",
        "sigModifyKeyType(KeyType)",
        "sigResetCustomKeyType(int,QMap<KeyType,KeyType>)",
        "sigAddAdvanceBind(KeyInfo,BindKeyType)",
        "sigDeviceAdvanceBind(KeyInfo,BindKeyType)",
        "sigSomeAdvanceBind(QStringList)",
        "sigBindFinished(KeyInfo)",
        "sigDeleteKeyBind(KeyInfo)",
        "sigModifyBindInfo(KeyInfo)",
        "sigClearAllKeyBind()",
        "sigDelHighKey(KeyInfo)",
        "sigCloseLightSpeedMode()",
        "sigChangePage(int)",
        "sigUpdateKeyColorCache(int,QColor)",
        "sigShowFnKeyColor()",
        "sigShowKRGBColor(bool)",
        "sigChangeRGB(QMap<int,QColor>)",
        "sigUpdateAdjustingPageMMData(ushort)",
        "sigUpdateAdjustingPageMMData2(ushort,bool)",
        "sigResetHighKey()",
        "sigBoardReset()",
        "sigShowToastTip(ToastType,ToastPosition,QString,int)",
    };

    const QMetaObject &meta = SignalObject::staticMetaObject;
    // methodCount() includes what is inherited from QObject, and methodOffset() is the number of
    // those, so the difference is what SignalObject itself declares. A signal added or removed
    // without changing the list fails here.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(QString::fromLatin1(method.methodSignature()), expected.at(i));
        QCOMPARE(method.methodType(), QMetaMethod::Signal);
    }
}

void tst_SignalObject::handlersRunInsideTheEmitInOrder()
{
    SignalObject hub; // tests hand in a hub of their own
    QStringList seen;
    // Receiver and hub live on the same thread, so the connection is direct, and handlers run in
    // the order they were connected.
    connect(&hub, &SignalObject::sigChangePage, this,
            [&](int page) { seen << QStringLiteral("first %1").arg(page); });
    connect(&hub, &SignalObject::sigChangePage, this,
            [&](int page) { seen << QStringLiteral("second %1").arg(page); });
    emit hub.sigChangePage(2);
    // No event loop has run since the emit: a queued delivery would leave the list empty here.
    QCOMPARE(seen, (QStringList{"first 2", "second 2"}));
    QVERIFY(&hub != SignalObject::instance());
}

void tst_SignalObject::emitFromAnotherThreadAsserts()
{
    SignalObject hub;
    expectWrongThreadReport("SignalObject: signal emitted", [&] { emit hub.sigBoardReset(); });
}

TANDRY_TEST_GUILESS_MAIN(tst_SignalObject)
#include "tst_signalobject.moc"
