#include "ResetEachCase.h"
#include "ShadowFrame.h"
#include "TestWaits.h"

#include <QtTest>

namespace {

int grey(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)); }

} // namespace

// The frame draws the shadow a drop-shadow effect would: darker right at the
// content's edge, fading to the background at the frame's own edge, and
// following the content when it changes size.
class tst_ShadowFrame : public QObject
{
    Q_OBJECT

private slots:
    void shadowAroundTheContent();
};

void tst_ShadowFrame::shadowAroundTheContent()
{
    QWidget back;
    back.setStyleSheet(QStringLiteral("background:white;"));
    auto *content = new QWidget;
    content->setFixedSize(100, 60);
    content->setAttribute(Qt::WA_StyledBackground);
    auto *frame = new ShadowFrame(content, 6, Qt::black, 8, &back);
    frame->adjustSize();
    back.resize(frame->size());
    back.show();
    QVERIFY(QTest::qWaitForWindowExposed(&back, kWaitMs));

    QCOMPARE(frame->size(), QSize(112, 72));
    QCOMPARE(content->pos(), QPoint(6, 6));
    QImage shot = back.grab().toImage();
    for (const QPoint &edge : {QPoint(5, 36), QPoint(106, 36), QPoint(56, 5), QPoint(56, 66)})
        QVERIFY2(grey(shot, edge.x(), edge.y()) < 240,
                 qPrintable(QStringLiteral("no shadow at %1,%2").arg(edge.x()).arg(edge.y())));
    QVERIFY(grey(shot, 5, 36) < grey(shot, 1, 36));
    QVERIFY(grey(shot, 0, 0) > 250);

    content->setFixedSize(140, 60);
    frame->adjustSize();
    back.resize(frame->size());
    shot = back.grab().toImage();
    QVERIFY(grey(shot, 146, 36) < 240);
    QVERIFY(grey(shot, 151, 0) > 250);
}

TANDRY_TEST_MAIN(tst_ShadowFrame)
#include "tst_shadowframe.moc"
