#include "AdvanceTypeChooseWindow.h"

#include "AdvanceTypeItemWgt.h"
#include "KeyAssignLog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <array>

namespace {
struct TypeEntry {
    const char *title;
    const char *description;
    BindKeyType type;
};

// List order; SOCD comes before MACRO although its type number is higher.
const std::array<TypeEntry, AdvanceTypeChooseWindow::TypeCount> kEntries{{
    {QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "动态键程（DKS）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow",
                       "单个按键实现4种功能:您可以根据4种不同的按压程度绑定1至4种功能。"),
     BindDKS},
    {QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "多点触发（MPT）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "单个按键可在三个不用的深度触发三个不同的按键。"), BindMPT},
    {QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "按住/单击（MT）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "单个按键实现2种功能:按住按键为一种，单击按键为另一种。"),
     BindMT},
    {QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "切换开关（TGL）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "单击按键可开关持续触发。按住按键则为正常触发行为。"),
     BindTGL},
    {QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "释放触发（END）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "单个按键可在松开时发送另一个按键。"), BindEND},
    {QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "SOCD（SOCD）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow",
                       "绑定两个按键，后按下的按键会强制释放前一个按键，同一时刻只会触发一个按键。"),
     BindSOCD},
    {QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "宏指令（MACRO）"),
     QT_TRANSLATE_NOOP("AdvanceTypeChooseWindow", "给按键设置一串指令，已发送多个按键。"), BindMACRO},
}};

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
    setAttribute(Qt::WA_TranslucentBackground);
    installEventFilter(this);
}

void AdvanceTypeChooseWindow::setKeyInfo(const KeyInfo &info) { keyInfo = info; }

BindKeyType AdvanceTypeChooseWindow::typeAt(int position)
{
    if (position < 0 || position >= TypeCount)
        return BindNone;
    return kEntries[size_t(position)].type;
}

void AdvanceTypeChooseWindow::initUI()
{
    setStyleSheet(kStyleSheet);
    btnGroup = new QButtonGroup(this);
    for (const TypeEntry &entry : kEntries)
        addItem(translated(entry.title), translated(entry.description));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 6, 0, 6);
    for (int id = 0; id < TypeCount; ++id)
        layout->addWidget(btnGroup->button(id));
    fitItems();
    connect(btnGroup, &QButtonGroup::idClicked, this, &AdvanceTypeChooseWindow::onTypeClicked);
}

void AdvanceTypeChooseWindow::addItem(const QString &title, const QString &description)
{
    auto *item = new AdvanceTypeItemWgt;
    item->setTexts(title, description);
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
        if (auto *item = qobject_cast<AdvanceTypeItemWgt *>(btnGroup->button(id)))
            item->setTexts(translated(kEntries[size_t(id)].title),
                           translated(kEntries[size_t(id)].description));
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
