/*
 * Shows a title over a wrapped description as one button and sizes itself to the text. The owner
 * sets the texts first and calls fitHeight afterwards, since the height is computed from them.
 */
#include "AdvanceTypeItemWgt.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// Equals the fixed width of the list window, so an entry fills a whole row.
constexpr int kWidth = 460;
constexpr int kMinHeight = 60;
} // namespace

AdvanceTypeItemWgt::AdvanceTypeItemWgt(QWidget *parent)
    : QToolButton(parent)
{
    setFixedSize(kWidth, kMinHeight);
    titleLabel = new QLabel;
    titleLabel->setObjectName(QStringLiteral("advanceTypeTitle"));
    descLabel = new QLabel;
    descLabel->setObjectName(QStringLiteral("advanceTypeDesc"));
    descLabel->setWordWrap(true);
    // A press anywhere on the entry is the entry's click.
    for (QLabel *label : {titleLabel, descLabel})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(10, 2, 10, 2);
    layout->addWidget(titleLabel);
    layout->addWidget(descLabel);
}

void AdvanceTypeItemWgt::setTexts(const QString &title, const QString &description)
{
    titleLabel->setText(title);
    descLabel->setText(description);
}

void AdvanceTypeItemWgt::fitHeight()
{
    // Polishing applies the style sheet's fonts now; otherwise an entry not yet shown could be
    // measured with the default font.
    titleLabel->ensurePolished();
    descLabel->ensurePolished();
    const QMargins m = layout()->contentsMargins();
    const int textHeight = titleLabel->sizeHint().height() + layout()->spacing()
                           + descLabel->heightForWidth(kWidth - m.left() - m.right());
    // With a 24 px title and a 19 px description this is 2 + (24 + 2 + 19) + 2 = 49, raised to 60;
    // a description of 38 px gives 68.
    setFixedHeight(qMax(kMinHeight, m.top() + textHeight + m.bottom()));
}
