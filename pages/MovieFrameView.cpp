/*
 * Decodes an animation's frames in file order into two parallel lists, pixmaps to paint and images
 * to compare, and shows one frame by its number. A jump first decodes as far as the wanted frame,
 * then compares it with the current one and schedules a repaint of the rectangle that differs.
 * Decoding ends for good at the first frame that cannot be read.
 */
#include "MovieFrameView.h"

#include "PagesLog.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

MovieFrameView::MovieFrameView(const QString &fileName, const QSize &size, QWidget *parent)
    : QWidget(parent)
    , m_fileName(fileName)
    , m_reader(fileName)
{
    m_reader.setScaledSize(size);
    setFixedSize(size);
}

// A reader of its own, so that counting leaves m_reader's place in the file alone.
int MovieFrameView::frameCount() const { return QImageReader(m_fileName).imageCount(); }

// True when the frame exists. A negative number skips the loop and gives false; after a failed
// read m_readAll keeps later calls from reading again.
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
        // Taken back from the pixmap, so that the comparison sees the pixels as they are painted.
        m_images.append(m_frames.constLast().toImage());
    }
    return frame >= 0 && frame < m_frames.size();
}

void MovieFrameView::decodeAll() { decodeUpTo(std::numeric_limits<int>::max() - 1); }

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
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32)
        return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    const size_t rowBytes = size_t(a.width()) * sizeof(quint32);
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
    for (int y = top; y <= bottom; ++y) {
        const auto *rowA = reinterpret_cast<const quint32 *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const quint32 *>(b.constScanLine(y));
        int x = 0;
        // Both scans stop at the edge found so far, so a row can only widen the rectangle. With a
        // width of 4 and one differing pixel at x = 2, left goes from 4 to 2 and right from -1 to
        // 2.
        while (x < left && rowA[x] == rowB[x])
            ++x;
        left = std::min(left, x);
        x = a.width() - 1;
        while (x > right && rowA[x] == rowB[x])
            --x;
        right = std::max(right, x);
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
