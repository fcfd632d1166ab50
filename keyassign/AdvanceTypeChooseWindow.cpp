/*
 * Builds a frameless list of advanced-key types from AdvancedKeyTypeUis::kChooserOrder and reports
 * the one clicked. A button's id in btnGroup is its position in that order, so typeAt can turn a
 * click back into a type and retranslateUi can find the texts for a button. The key comes from the
 * last setKeyInfo call, which must therefore precede the click. Entry heights depend on font and
 * text, so they are fitted again after each change of language.
 */
#include "AdvanceTypeChooseWindow.h"

#include "AdvanceTypeItemWgt.h"
#include "AdvancedKeyTypeUi.h"
#include "KeyAssignLog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One sheet for the whole list rather than one per entry and label.
const QString kStyleSheet =
    QStringLiteral("AdvanceTypeItemWgt{border:none;background:transparent;}"
                   "AdvanceTypeItemWgt:hover{background:#7FAAAAAA;}"
                   "QLabel#advanceTypeTitle{color:#333333;font-size:18px;background:transparent;}"
                   "QLabel#advanceTypeDesc{color:#666666;font-size:14px;background:transparent;}");

QString translated(const char *text) { return QCoreApplication::translate("AdvanceTypeChooseWindow", text); }
} // namespace

AdvanceTypeChooseWindow::AdvanceTypeChooseWindow(QWidget *parent, SignalObject *hub)
    : QDialog(parent)
    , m_hub(hub)
{
    initUI();
    setFixedSize(460, 480);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    // The window is a rectangle, but paintEvent fills a rounded one; without this attribute the
    // corners outside the curve would not be transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    // The window filters its own events, so eventFilter sees its WindowDeactivate.
    installEventFilter(this);
}

void AdvanceTypeChooseWindow::setKeyInfo(const KeyInfo &info) { keyInfo = info; }

BindKeyType AdvanceTypeChooseWindow::typeAt(int position)
{
    if (position < 0 || position >= TypeCount)
        return BindNone;
    return AdvancedKeyTypeUis::kChooserOrder[size_t(position)];
}

void AdvanceTypeChooseWindow::initUI()
{
    setStyleSheet(kStyleSheet);
    btnGroup = new QButtonGroup(this);
    for (BindKeyType type : AdvancedKeyTypeUis::kChooserOrder) {
        const AdvancedKeyTypeUi *ui = AdvancedKeyTypeUis::of(type);
        addItem(translated(ui->chooserTitle), translated(ui->chooserDescription));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 6, 0, 6);
    for (QAbstractButton *item : btnGroup->buttons())
        layout->addWidget(item);
    // Fitting comes after the layout has made the entries children of this window: only then do
    // they wear its style sheet, whose font sizes decide the heights.
    fitItems();
    connect(btnGroup, &QButtonGroup::idClicked, this, &AdvanceTypeChooseWindow::onTypeClicked);
}

void AdvanceTypeChooseWindow::addItem(const QString &title, const QString &description)
{
    auto *item = new AdvanceTypeItemWgt;
    item->setTexts(title, description);
    // The count before adding is the new id: the first entry gets 0, the second 1, which keeps ids
    // equal to positions in kChooserOrder.
    const int id = btnGroup->buttons().size();
    btnGroup->addButton(item, id);
    qCDebug(lcKeyAssign) << "增加按键" << title << description << id;
}

void AdvanceTypeChooseWindow::onTypeClicked(int id)
{
    qCDebug(lcKeyAssign) << "点击高级键选项：" << id;
    const BindKeyType type = typeAt(id);
    if (type == BindNone)
        return;
    emit m_hub->sigAddAdvanceBind(keyInfo, type);
    setVisible(false);
}

void AdvanceTypeChooseWindow::retranslateUi()
{
    for (int id = 0; id < TypeCount; ++id) {
        const AdvancedKeyTypeUi *ui = AdvancedKeyTypeUis::of(typeAt(id));
        if (auto *item = qobject_cast<AdvanceTypeItemWgt *>(btnGroup->button(id)))
            item->setTexts(translated(ui->chooserTitle), translated(ui->chooserDescription));
    }
    fitItems();
}

void AdvanceTypeChooseWindow::fitItems()
{
    for (QAbstractButton *button : btnGroup->buttons())
        static_cast<AdvanceTypeItemWgt *>(button)->fitHeight();
}

bool AdvanceTypeChooseWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Hiding does not consume the event; it still goes on to QDialog below.
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        hide();
    return QDialog::eventFilter(watched, event);
}

void AdvanceTypeChooseWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect(), 12, 12);
    painter.setPen(QPen(QColor(61, 61, 61), 1));
    painter.drawRoundedRect(rect(), 12, 12);
}

void AdvanceTypeChooseWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}
