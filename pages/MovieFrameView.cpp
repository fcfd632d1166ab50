#include "MovieFrameView.h"

#include "PagesLog.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

MovieFrameView::MovieFrameView(const QString &fileName, const QSize &size, QWidget *parent)
    : QWidget(parent)
    , m_fileName(fileName)
    , m_reader(fileName)
{
    m_reader.setScaledSize(size);
    setFixedSize(size);
}

int MovieFrameView::frameCount() const { return QImageReader(m_fileName).imageCount(); }

bool MovieFrameView::decodeUpTo(int frame)
{
    while (frame >= m_frames.size() && !m_readAll) {
        const QImage image = m_reader.read();
        if (image.isNull()) {
            m_readAll = true;
            if (m_frames.isEmpty())
                qCWarning(lcPages) << "no frame in" << m_fileName << m_reader.errorString();
            break;
        }
        m_frames.append(QPixmap::fromImage(image));
        m_images.append(m_frames.constLast().toImage());
    }
    return frame >= 0 && frame < m_frames.size();
}

bool MovieFrameView::jumpToFrame(int frame)
{
    if (!decodeUpTo(frame))
        return false;
    if (frame == m_current)
        return true;
    const QRect changed = decodeUpTo(m_current) ? changedRect(m_images.at(m_current), m_images.at(frame)) : rect();
    m_current = frame;
    // A pixel more on each side, for screens whose scale does not divide
    // the frame's pixels evenly.
    if (!changed.isEmpty())
        update(changed.adjusted(-1, -1, 1, 1) & rect());
    return true;
}

QRect MovieFrameView::changedRect(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    const int bytesPerPixel = a.depth() / 8;
    const size_t rowBytes = size_t(a.width()) * size_t(bytesPerPixel);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    if (top < 0)
        return {};
    int left = a.width();
    int right = -1;
    const auto differs = [bytesPerPixel](const uchar *rowA, const uchar *rowB, int x) {
        return std::memcmp(rowA + x * bytesPerPixel, rowB + x * bytesPerPixel, size_t(bytesPerPixel)) != 0;
    };
    for (int y = top; y <= bottom; ++y) {
        const uchar *rowA = a.constScanLine(y);
        const uchar *rowB = b.constScanLine(y);
        for (int x = 0; x < left; ++x) {
            if (differs(rowA, rowB, x)) {
                left = x;
                break;
            }
        }
        for (int x = a.width() - 1; x > right; --x) {
            if (differs(rowA, rowB, x)) {
                right = x;
                break;
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void MovieFrameView::paintEvent(QPaintEvent *)
{
    if (!decodeUpTo(m_current))
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_frames.at(m_current));
}
