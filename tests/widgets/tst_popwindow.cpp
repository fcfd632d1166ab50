/*
 * Clicks one of PopWindow's two buttons per row and checks that only the matching signal comes,
 * once, with the window already hidden. The window must survive the click, so its owner can use it
 * again.
 */
#include "PopWindow.h"
#include "ResetEachCase.h"

#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TestPopWindow : public QObject
{
    Q_OBJECT

private slots:
    void buttonsHideAndReport_data();
    void buttonsHideAndReport();
};

void TestPopWindow::buttonsHideAndReport_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok") << true;
    QTest::newRow("cancel") << false;
}

void TestPopWindow::buttonsHideAndReport()
{
    QFETCH(bool, ok);
    QPointer<PopWindow> window = new PopWindow;
    QCOMPARE(window->okBtn->text(), QStringLiteral("确定"));
    QCOMPARE(window->cancelBtn->text(), QStringLiteral("取消"));
    QCOMPARE(window->okBtn->size(), QSize(90, 30));
    window->show();
    QSignalSpy commit(window.data(), &PopWindow::sigCommit);
    QSignalSpy cancel(window.data(), &PopWindow::sigCancel);
    bool hiddenWhenReported = false;
    // Runs during the emission, so it records whether the window was hidden before the signal went
    // out, not merely after the click.
    auto checkHidden = [&] { hiddenWhenReported = !window->isVisible(); };
    connect(window.data(), &PopWindow::sigCommit, this, checkHidden);
    connect(window.data(), &PopWindow::sigCancel, this, checkHidden);

    QTest::mouseClick(ok ? window->okBtn : window->cancelBtn, Qt::LeftButton);

    QCOMPARE(commit.count(), ok ? 1 : 0);
    QCOMPARE(cancel.count(), ok ? 0 : 1);
    QVERIFY(hiddenWhenReported);
    // Carries out any pending deleteLater(). Had the click scheduled one, the QPointer would now
    // be null and the next check would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window);
    delete window;
}

TANDRY_TEST_MAIN(TestPopWindow)
#include "tst_popwindow.moc"
