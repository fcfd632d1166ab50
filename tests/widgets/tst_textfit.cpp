// Fitting texts to their widgets: a title's font gives way to its room and
// comes back when the room does; a button's font shrinks for a long text
// and grows again for a short one; what cannot fit is elided, whole in the
// tool tip.

#include "FitLabel.h"
#include "ResetEachCase.h"
#include "TestWaits.h"
#include "TextFit.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

class tst_TextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titleShrinksThenElides();
    void buttonFontFollowsItsText();
    void labelElidedInTheMiddle();
};

namespace {

int advance(const QWidget *w, const QString &text) { return w->fontMetrics().horizontalAdvance(text); }

} // namespace

void tst_TextFit::initTestCase()
{
    qApp->setStyleSheet(QStringLiteral("QLabel#title{font-size:18px;} QToolButton#key{font-size:12px;}"));
}

void tst_TextFit::titleShrinksThenElides()
{
    const QString text = QStringLiteral("配置文件列表");
    FitLabel title(text, nullptr, 14);
    title.setObjectName(QStringLiteral("title"));
    title.resize(200, 30);
    title.show();
    QCOMPARE(title.font().pixelSize(), 18);
    QCOMPARE(title.text(), text);

    title.resize(6 * 15, 30); // six characters of 15 px
    QTRY_VERIFY_WITH_TIMEOUT(title.font().pixelSize() < 18, kWaitMs);
    QCOMPARE(title.text(), text);
    QVERIFY(advance(&title, title.text()) <= title.contentsRect().width());
    QVERIFY(title.toolTip().isEmpty());

    title.resize(40, 30);
    QTRY_COMPARE_WITH_TIMEOUT(title.font().pixelSize(), 14, kWaitMs);
    QVERIFY(title.text().contains(QChar(0x2026)));
    QVERIFY(advance(&title, title.text()) <= title.contentsRect().width());
    QCOMPARE(title.toolTip(), text);
    QCOMPARE(title.fullText(), text);

    title.resize(200, 30);
    QTRY_COMPARE_WITH_TIMEOUT(title.font().pixelSize(), 18, kWaitMs);
    QCOMPARE(title.text(), text);
    QVERIFY(title.toolTip().isEmpty());
}

void tst_TextFit::buttonFontFollowsItsText()
{
    QToolButton key;
    key.setObjectName(QStringLiteral("key"));
    key.setFixedSize(36, 36);
    key.setText(QStringLiteral("MAC Search"));
    TextFit::shrinkToFit(&key, 9);
    key.ensurePolished();
    QCOMPARE(key.font().pixelSize(), 9);
    key.setText(QStringLiteral("R-Enter"));
    TextFit::shrinkToFit(&key, 9);
    key.ensurePolished();
    QVERIFY(key.font().pixelSize() < 12);
    QVERIFY(advance(&key, key.text()) <= TextFit::textRoom(&key));
    key.setText(QStringLiteral("A"));
    TextFit::shrinkToFit(&key, 9);
    key.ensurePolished();
    QCOMPARE(key.font().pixelSize(), 12);
    // The text names the key: never changed.
    QCOMPARE(key.text(), QStringLiteral("A"));
}

void tst_TextFit::labelElidedInTheMiddle()
{
    QLabel label;
    label.setFixedWidth(90);
    const QString name = QStringLiteral("20240305140709-burst");
    TextFit::setElidedText(&label, name, Qt::ElideMiddle);
    // Both ends stay.
    QVERIFY(label.text().startsWith(QStringLiteral("20")));
    QVERIFY(label.text().endsWith(QStringLiteral("st")));
    QVERIFY(label.text().contains(QChar(0x2026)));
    QCOMPARE(label.toolTip(), name);
    TextFit::setElidedText(&label, QStringLiteral("m1"), Qt::ElideMiddle);
    QCOMPARE(label.text(), QStringLiteral("m1"));
    QVERIFY(label.toolTip().isEmpty());
}

TANDRY_TEST_MAIN(tst_TextFit)
#include "tst_textfit.moc"
