// A key's face is drawn once per look and then taken from the cache: any
// change of what the face shows (a figure, a colour, the label in another
// language, the screen's scale, the key's size) draws it anew, exactly as it
// is drawn straight onto the screen; an unchanged face is not drawn again.

#include "KeyFacePixmap.h"
#include "ResetEachCase.h"

#include <QPainter>
#include <QtTest>

#include <functional>

namespace {

struct Look {
    QSize size{40, 40};
    qreal ratio = 1;
    KeyFace::Content content;
    bool withTexts = true;
};

// A key showing calibration figures, as the live view draws it.
Look calibrating()
{
    Look look;
    look.content.label = QStringLiteral("Esc");
    look.content.face = QColor(255, 200, 0);
    look.content.topFigure = QStringLiteral("2310");
    look.content.topColor = QColor(0, 139, 0);
    look.content.bottomLeft = QStringLiteral("1.25");
    look.content.bottomLeftColor = QColor(32, 159, 223);
    return look;
}

QImage cached(const Look &look)
{
    return KeyFacePixmap::of(look.size, look.ratio, look.content, look.withTexts)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The same look painted straight onto the keyboard's background.
QImage direct(const Look &look)
{
    QImage image(look.size * look.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.ratio);
    image.fill(KeyFace::background());
    QPainter painter(&image);
    KeyFacePixmap::paint(painter, look.size, look.content, look.withTexts);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

using Change = std::function<void(Look &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestKeyFacePixmap : public QObject
{
    Q_OBJECT

private slots:
    void anyChangeDrawsAnew_data();
    void anyChangeDrawsAnew();
    void anUnchangedFaceIsNotDrawnAgain();
    void liveFiguresOverThePlateKeepNoFace_data();
    void liveFiguresOverThePlateKeepNoFace();
};

void TestKeyFacePixmap::anyChangeDrawsAnew_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("reading") << Change([](Look &l) { l.content.topFigure = QStringLiteral("2311"); });
    QTest::newRow("depth") << Change([](Look &l) { l.content.bottomLeft = QStringLiteral("1.28"); });
    QTest::newRow("figure colour") << Change([](Look &l) { l.content.topColor = Qt::red; });
    QTest::newRow("key colour") << Change([](Look &l) { l.content.face = QColor(40, 90, 200); });
    QTest::newRow("no key colour") << Change([](Look &l) { l.content.face = QColor(); });
    QTest::newRow("language") << Change([](Look &l) { l.content.label = QStringLiteral("退出"); });
    QTest::newRow("rapid trigger pair") << Change([](Look &l) {
        l.content.bottomRight = QStringLiteral("0.30");
        l.content.bottomRightColor = QColor(0, 139, 0);
    });
    QTest::newRow("badge") << Change([](Look &l) {
        l.content.badge = QColor(247, 104, 50);
        l.content.badgeText = QStringLiteral("MT");
    });
    QTest::newRow("add icon in the label's place") << Change([](Look &l) { l.withTexts = false; });
    QTest::newRow("scale 200 %") << Change([](Look &l) { l.ratio = 2; });
    QTest::newRow("scale 150 %") << Change([](Look &l) { l.ratio = 1.5; });
    QTest::newRow("wider key") << Change([](Look &l) { l.size = QSize(60, 40); });
}

void TestKeyFacePixmap::anyChangeDrawsAnew()
{
    QFETCH(Change, change);
    const Look before = calibrating();
    const QImage first = cached(before);
    QCOMPARE(first, direct(before));

    Look after = before;
    change(after);
    const int drawn = KeyFacePixmap::drawCount();
    const QPixmap face = KeyFacePixmap::of(after.size, after.ratio, after.content, after.withTexts);
    QCOMPARE(KeyFacePixmap::drawCount(), drawn + 1);
    QCOMPARE(face.devicePixelRatio(), after.ratio);
    QCOMPARE(face.size(), after.size * after.ratio);
    const QImage second = cached(after);
    QVERIFY(second != first);
    QCOMPARE(second, direct(after));
}

void TestKeyFacePixmap::anUnchangedFaceIsNotDrawnAgain()
{
    const Look look = calibrating();
    const qint64 first = KeyFacePixmap::of(look.size, look.ratio, look.content, look.withTexts).cacheKey();
    const int drawn = KeyFacePixmap::drawCount();
    // An equal look built anew, as every paint of the key builds it.
    const Look again = calibrating();
    QCOMPARE(KeyFacePixmap::of(again.size, again.ratio, again.content, again.withTexts).cacheKey(), first);
    QCOMPARE(KeyFacePixmap::drawCount(), drawn);

    KeyFacePixmap::clear();
    QCOMPARE(cached(look), direct(look));
    QCOMPARE(KeyFacePixmap::drawCount(), drawn + 2);
}

void TestKeyFacePixmap::liveFiguresOverThePlateKeepNoFace_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("100 %") << qreal(1);
    QTest::newRow("200 %") << qreal(2);
}

// Figures drawn over the plate look as the face drawn whole, and no face of
// them is kept: the next face with other figures is drawn anew anyway.
void TestKeyFacePixmap::liveFiguresOverThePlateKeepNoFace()
{
    QFETCH(qreal, ratio);
    Look look = calibrating();
    look.ratio = ratio;
    const QImage whole = direct(look);
    KeyFacePixmap::clear();
    QImage image(look.size * look.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int drawn = KeyFacePixmap::drawCount();
    KeyFacePixmap::paintOverPlate(painter, look.size, look.ratio, look.content, look.withTexts);
    painter.end();
    QCOMPARE(KeyFacePixmap::drawCount(), drawn + 1);
    QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), whole);
    // Not in the cache: asking for the face draws it.
    KeyFacePixmap::of(look.size, look.ratio, look.content, look.withTexts);
    QCOMPARE(KeyFacePixmap::drawCount(), drawn + 2);
}

TANDRY_TEST_MAIN(TestKeyFacePixmap)
#include "tst_keyfacepixmap.moc"
