#pragma once

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QVector>
#include <QWidget>

// One frame of an animation at a time, picked by number: the calibration's
// key going down as deep as the key on the keyboard. Frames are decoded
// once, in order, the first time they are asked for, at the size given (as
// a movie scaled to it decodes them). A new frame repaints only the pixels
// in which it differs from the frame shown: the picture changes with every
// calibration sample, and the widgets beside it need not be painted again.
class MovieFrameView : public QWidget
{
    Q_OBJECT

public:
    MovieFrameView(const QString &fileName, const QSize &size, QWidget *parent = nullptr);

    int currentFrame() const { return m_current; }
    // Frames in the file (reads through it).
    int frameCount() const;
    // Shows the frame; false, and the frame shown stays, when the file has
    // no such frame.
    bool jumpToFrame(int frame);
    // Decodes the frames not decoded yet, so that no later frame waits for
    // its decoding.
    void decodeAll();
    int decodedFrames() const { return int(m_frames.size()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool decodeUpTo(int frame);
    // The smallest rectangle holding every pixel in which two frames differ.
    static QRect changedRect(const QImage &a, const QImage &b);

    QString m_fileName;
    QImageReader m_reader;
    QVector<QPixmap> m_frames;
    // The frames' own pixels, to compare them.
    QVector<QImage> m_images;
    int m_current = 0;
    bool m_readAll = false;
};
