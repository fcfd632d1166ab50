/*
 * Tests the dialog that asks for a name: which names its line edit accepts, and what its two
 * buttons do with the typed text. The dialog gets a pointer to the caller's string and writes the
 * name there on submit, while cancel leaves the string alone. Either button closes it.
 */
#include "ResetEachCase.h"
#include "inputWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QtTest>

class TestInputWindow : public QObject
{
    Q_OBJECT

private slots:
    void nameValidation_data();
    void nameValidation();
    void submitAndCancel_data();
    void submitAndCancel();
};

void TestInputWindow::nameValidation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("letters") << "Gaming" << true;
    QTest::newRow("letters digits spaces") << "Profile 2 fast" << true;
    QTest::newRow("chinese") << "游戏配置" << true;
    QTest::newRow("mixed") << "配置 A1" << true;
    QTest::newRow("full stop") << "abc." << false;
    QTest::newRow("exclamation") << "go!" << false;
    QTest::newRow("full-width comma") << "配置，一" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("leading dot") << ".hidden" << false;
    QTest::newRow("ideographic full stop") << "配置。" << false;
}

void TestInputWindow::nameValidation()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QString result;
    inputWindow dialog(&result);
    auto *edit = dialog.findChild<QLineEdit *>();
    QVERIFY(edit && edit->validator());
    int pos = 0;
    QString text = name;
    const QValidator::State state = edit->validator()->validate(text, pos);
    QCOMPARE(state == QValidator::Acceptable, accepted);
    // Intermediate would not do for a bad name, because a line edit still lets such text be typed.
    // "abc." has to be Invalid so that the full stop never gets in.
    if (!accepted)
        QCOMPARE(state, QValidator::Invalid);
}

void TestInputWindow::submitAndCancel_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("submit") << "确定"
                            << "Work 2";
    QTest::newRow("cancel") << "取消"
                            << "unchanged";
}

void TestInputWindow::submitAndCancel()
{
    QFETCH(QString, button);
    QFETCH(QString, expected);
    // A starting value that differs from the typed text shows whether the dialog wrote to the
    // string. It is declared before the dialog, so the pointer stays valid for the dialog's
    // lifetime.
    QString result = QStringLiteral("unchanged");
    inputWindow dialog(&result);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("保存配置"));
    QCOMPARE(dialog.size(), QSize(300, 100));
    dialog.show();
    QTest::keyClicks(dialog.findChild<QLineEdit *>(), QStringLiteral("Work 2"));
    // The button is found by its caption. If none matched, nothing would be clicked, the dialog
    // would stay open and the last check would fail, even in the cancel row.
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == button)
            QTest::mouseClick(b, Qt::LeftButton);
    }
    QCOMPARE(result, expected);
    QVERIFY(!dialog.isVisible());
}

TANDRY_TEST_MAIN(TestInputWindow)
#include "tst_inputwindow.moc"
