/*
 * Checks the window in which an advanced binding type is chosen for a key. Tests build a chooser
 * around a local SignalObject; where a choice matters, they set a key, click an entry and take the
 * answer from the hub's sigAddAdvanceBind. The entries are found as child widgets, so their order
 * in that list ties a position to a title and a type. The key has to be set before the click,
 * because the report carries it.
 */
#include "AdvanceTypeChooseWindow.h"
#include "AdvanceTypeItemWgt.h"
#include "KeyType.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QLabel>
#include <QTranslator>
#include <QtTest>

namespace {

// A translation that marks every text it is asked for.
class MarkingTranslator : public QTranslator
{
public:
    // Context, disambiguation and plural count are ignored, so the result depends on the source
    // text alone.
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("EN ") + QString::fromUtf8(source);
    }
    // No translation file is loaded, and Qt sends no LanguageChange for a translator that reports
    // itself empty.
    bool isEmpty() const override { return false; }
};

struct Choice {
    int key;
    int type;
};

} // namespace

class TestAdvanceTypeChooseWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initKeyNameMap(); }
    void choiceReportsKeyAndTypeThenHides_data();
    void choiceReportsKeyAndTypeThenHides();
    void deactivationHidesWithoutReport();
    void entriesShowTheirWholeText();
    void retranslates();
};

void TestAdvanceTypeChooseWindow::choiceReportsKeyAndTypeThenHides_data()
{
    // The position is an index into the findChildren() list, so the rows fix the order of the
    // entries as well as what each one reports.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("type");
    QTest::newRow("0") << 0 << QStringLiteral("动态键程（DKS）") << int(BindDKS);
    QTest::newRow("1") << 1 << QStringLiteral("多点触发（MPT）") << int(BindMPT);
    QTest::newRow("2") << 2 << QStringLiteral("按住/单击（MT）") << int(BindMT);
    QTest::newRow("3") << 3 << QStringLiteral("切换开关（TGL）") << int(BindTGL);
    QTest::newRow("4") << 4 << QStringLiteral("释放触发（END）") << int(BindEND);
    QTest::newRow("5") << 5 << QStringLiteral("SOCD（SOCD）") << int(BindSOCD);
    QTest::newRow("6") << 6 << QStringLiteral("宏指令（MACRO）") << int(BindMACRO);
}

void TestAdvanceTypeChooseWindow::choiceReportsKeyAndTypeThenHides()
{
    QFETCH(int, position);
    QFETCH(QString, title);
    QFETCH(int, type);
    // The hub is declared before the chooser, which gets a pointer to it, so it is destroyed after
    // the chooser.
    SignalObject hub;
    AdvanceTypeChooseWindow chooser(nullptr, &hub);
    QList<Choice> choices;
    // The connection is direct, so the choice is already in the list when mouseClick() returns.
    // Key and type are kept as plain ints, which QCOMPARE can print.
    connect(&hub, &SignalObject::sigAddAdvanceBind, this, [&](const KeyInfo &info, BindKeyType t) {
        choices.append({info.firstType, int(t)});
    });
    const QList<AdvanceTypeItemWgt *> items = chooser.findChildren<AdvanceTypeItemWgt *>();
    QCOMPARE(items.size(), AdvanceTypeChooseWindow::TypeCount);
    QCOMPARE(chooser.size(), QSize(460, 480));

    // The chooser is reused: the last key handed to it is the one reported.
    chooser.setKeyInfo(KeyInfo(34));
    // 34 is the stale key: if the chooser kept its first key, the check for 52 below would fail.
    chooser.setKeyInfo(KeyInfo(52));
    chooser.show();
    AdvanceTypeItemWgt *item = items.at(position);
    QCOMPARE(item->titleLabel->text(), title);
    QVERIFY(item->isVisible());
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(20, 40));

    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.first().key, 52);
    QCOMPARE(choices.first().type, type);
    QVERIFY(chooser.isHidden());
    // Entries stack from the top in list order.
    if (position > 0)
        QVERIFY(item->y() > items.at(position - 1)->y());
}

void TestAdvanceTypeChooseWindow::deactivationHidesWithoutReport()
{
    SignalObject hub;
    AdvanceTypeChooseWindow chooser(nullptr, &hub);
    int reports = 0;
    connect(&hub, &SignalObject::sigAddAdvanceBind, this, [&] { ++reports; });
    chooser.show();
    // Sent by hand, the event is handled before sendEvent() returns and no real change of active
    // window is needed.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&chooser, &deactivate);
    QVERIFY(chooser.isHidden());
    QCOMPARE(reports, 0);
}

void TestAdvanceTypeChooseWindow::entriesShowTheirWholeText()
{
    SignalObject hub;
    AdvanceTypeChooseWindow chooser(nullptr, &hub);
    chooser.show();
    // Heights and positions mean something only once the window is up and its layout has run.
    QVERIFY(QTest::qWaitForWindowExposed(&chooser, kWaitMs));
    for (AdvanceTypeItemWgt *item : chooser.findChildren<AdvanceTypeItemWgt *>()) {
        QVERIFY(item->height() >= 60);
        QVERIFY(chooser.rect().contains(item->geometry()));
        QLabel *desc = item->descLabel;
        // heightForWidth() is the height the wrapped text needs at the width the layout gave the
        // label; with less, the last line would be cut off.
        QVERIFY2(desc->height() >= desc->heightForWidth(desc->width()), qPrintable(desc->text()));
        QVERIFY(item->rect().contains(desc->geometry()));
    }
}

void TestAdvanceTypeChooseWindow::retranslates()
{
    SignalObject hub;
    AdvanceTypeChooseWindow chooser(nullptr, &hub);
    MarkingTranslator english;
    QCoreApplication::installTranslator(&english);
    // Installing the translator only posts LanguageChange to the top-level widgets. Without this
    // call the entries would still show their old texts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const QList<AdvanceTypeItemWgt *> items = chooser.findChildren<AdvanceTypeItemWgt *>();
    QCOMPARE(items.at(5)->titleLabel->text(), QStringLiteral("EN SOCD（SOCD）"));
    QCOMPARE(items.at(6)->descLabel->text(), QStringLiteral("EN 给按键设置一串指令，已发送多个按键。"));
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // The plain title can only come back if it is translated anew from its source; reusing the
    // shown text would keep the EN mark.
    QCOMPARE(items.at(5)->titleLabel->text(), QStringLiteral("SOCD（SOCD）"));
}

TANDRY_TEST_MAIN(TestAdvanceTypeChooseWindow)
#include "tst_advancetypechoosewindow.moc"
