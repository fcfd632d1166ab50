/*
 * Shows a label beside a colour swatch. A click on the swatch opens the colour dialog, and an
 * accepted colour goes out through colorChanged with the index last given to setIndex, then onto
 * the swatch. The colour is held only in the swatch's style sheet, so setColor changes the look
 * without emitting anything.
 */
#include "StaticColorBtn.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kSwatchSide = 22;
// The edit icon shows under the pointer whatever colour the swatch has; the
// frame shows a white swatch on the white button.
const QString kEditSwatchStyle = QStringLiteral(
    "QToolButton{border:1px solid rgb(160, 170, 184);border-radius:4px;background:rgb(%1, %2, %3);}"
    "QToolButton:hover{border-image:url(:/Resource/Icon/edit.png);}");
}

StaticColorBtn::StaticColorBtn(QWidget *parent)
    : QToolButton(parent)
{
    m_label = new QLabel(this);
    m_editBtn = new QToolButton(this);
    m_editBtn->setObjectName(QStringLiteral("staticColorSwatch"));
    m_editBtn->setFixedSize(kSwatchSide, kSwatchSide);
    m_editBtn->setStyleSheet(kEditSwatchStyle.arg(227).arg(229).arg(232)
                             + QStringLiteral("QToolButton:checked{background:rgb(216, 218, 221);}"));
    m_editBtn->setCursor(Qt::PointingHandCursor);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_editBtn);

    connect(m_editBtn, &QToolButton::clicked, this, &StaticColorBtn::pickColor);
}

void StaticColorBtn::setLabelText(const QString &text) { m_label->setText(text); }

void StaticColorBtn::setColor(int red, int green, int blue)
{
    m_editBtn->setStyleSheet(kEditSwatchStyle.arg(red).arg(green).arg(blue));
}

void StaticColorBtn::setIndex(int index) { m_index = index; }

void StaticColorBtn::setEditHidden(bool hidden) { m_editBtn->setHidden(hidden); }

void StaticColorBtn::pickColor()
{
    const QColor color = QColorDialog::getColor(Qt::white, this, tr("选择颜色"));
    if (!color.isValid())
        return;
    // Emitted before the swatch changes, so a directly connected slot runs while the old colour
    // still shows, and the picked colour is set last whatever that slot did to the swatch.
    emit colorChanged(m_index, color.red(), color.green(), color.blue());
    setColor(color.red(), color.green(), color.blue());
}
