#pragma once

#include "GlobalReset.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QtTest>

// Every test program ends with TANDRY_TEST_MAIN(Class) (or
// TANDRY_TEST_GUILESS_MAIN) in place of QTest's macros; tandry_add_test
// refuses a program without it. QTest then runs each test case of the class
// after GlobalReset::run(), which puts every process-wide value the program
// links back to its start-up value: a case never sees what an earlier one
// set, whatever their order. Set global values a case needs in init() or in
// the case, not in initTestCase().
//
// How: QTest calls a test's slots through the object's meta-object. This
// object shows QTest a copy of the class's meta-object whose call function
// resets first, before init() when the class has one, otherwise before
// each test function (each data row included).
template<typename T>
class ResetEachCase final : public T
{
public:
    const QMetaObject *metaObject() const override
    {
        static const QMetaObject hooked = [] {
            QMetaObject meta = T::staticMetaObject;
            meta.d.static_metacall = &ResetEachCase::call;
            return meta;
        }();
        return &hooked;
    }

private:
    // `id` counts the class's own methods, as in its moc call function.
    static void call(QObject *object, QMetaObject::Call kind, int id, void **args)
    {
        if (kind == QMetaObject::InvokeMetaMethod && startsCase(id))
            GlobalReset::run();
        T::staticMetaObject.d.static_metacall(object, kind, id, args);
    }

    static bool startsCase(int id)
    {
        const QMetaObject &meta = T::staticMetaObject;
        static const bool hasInit = meta.indexOfMethod("init()") >= meta.methodOffset();
        const QMetaMethod method = meta.method(meta.methodOffset() + id);
        const QByteArray name = method.name();
        if (hasInit)
            return name == "init";
        // What QTest runs as a test function.
        return method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private
               && method.parameterCount() == 0 && !name.endsWith("_data") && name != "initTestCase"
               && name != "cleanupTestCase" && name != "cleanup";
    }
};

#define TANDRY_TEST_MAIN(TestObject) QTEST_MAIN(ResetEachCase<TestObject>)
#define TANDRY_TEST_GUILESS_MAIN(TestObject) QTEST_GUILESS_MAIN(ResetEachCase<TestObject>)
