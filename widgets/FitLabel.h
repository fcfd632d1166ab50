#pragma once

#include <QLabel>

// A one-line label for a title: its text as large as its style makes it,
// smaller (down to a least size) where its room is narrower, and elided,
// whole in the tool tip, where even that is too wide. Its width comes from
// its layout, not from its text.
class FitLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FitLabel(const QString &text = QString(), QWidget *parent = nullptr, int smallestPx = 12);

    // The text as set, before any eliding.
    QString fullText() const { return m_text; }

public slots:
    void setText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QString m_text;
    int m_smallestPx;
};
