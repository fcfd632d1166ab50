/*
 * Builds a row from a caption label and an empty 370-pixel area beside it; both are children of
 * the row, so Qt deletes them with it.
 */
#include "TipWgt.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kContentWidth = 370;
constexpr int kSpacing = 10;
}

TipWgt::TipWgt(QWidget *parent)
    : QWidget(parent)
{
    tipLabel = new QLabel(this);
    tipLabel->setStyleSheet(QStringLiteral("QLabel{font-size:16px;color:gray;}"));
    contentWgt = new QWidget(this);
    contentWgt->setFixedWidth(kContentWidth);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(tipLabel);
    layout->addWidget(contentWgt);
}
